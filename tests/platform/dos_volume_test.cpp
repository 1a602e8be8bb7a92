// DOS files on the Unix folder: lookup in any case, the typed spelling of
// new files, what refuses to open, big sizes, and replacing a file safely.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "rig.h"

namespace {

class Volume : public ::testing::Test {
 protected:
  pc::DosVolume& dos() { return r.pc().dos(); }

  // The whole file read through the volume; false when it does not open.
  bool ReadAll(const std::string& name, std::string& out) {
    uint16_t h;
    if (dos().Open(name, 0, h) != pc::kDosOk) return false;
    uint8_t buf[256];
    uint16_t done;
    out.clear();
    while (dos().Read(h, buf, sizeof buf, done) == pc::kDosOk && done > 0) out.append(reinterpret_cast<char*>(buf), done);
    dos().Close(h);
    return true;
  }

  uint16_t Save(const std::string& name, const std::string& bytes) {
    uint16_t h;
    if (uint16_t err = dos().Create(name, h)) return err;
    uint16_t done;
    dos().Write(h, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), done);
    return dos().Close(h);
  }

  std::vector<std::string> Entries(const std::string& dir = "") {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.WorkPath(dir))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  rig::Rig r;
};

TEST_F(Volume, FindsNamesInAnyCaseTheExactSpellingFirst) {
  r.WriteFile("a.txt", "lower");
  r.WriteFile("A.TXT", "upper");
  r.WriteFile("Mixed.Txt", "mixed");
  std::string got;
  ASSERT_TRUE(ReadAll("C:\\WORK\\a.txt", got));
  EXPECT_EQ(got, "lower");
  ASSERT_TRUE(ReadAll("C:\\WORK\\A.TXT", got));
  EXPECT_EQ(got, "upper");
  ASSERT_TRUE(ReadAll("C:\\work\\MIXED.TXT", got));
  EXPECT_EQ(got, "mixed");
  ASSERT_TRUE(ReadAll("mixed.txt", got));
  EXPECT_EQ(got, "mixed");
  EXPECT_FALSE(ReadAll("D:\\WORK\\a.txt", got));
}

TEST_F(Volume, NewFilesTakeTheTypedSpellingAndOldOnesKeepTheirs) {
  EXPECT_EQ(dos().ToDosArgument("notes.txt"), "notes.txt");
  EXPECT_EQ(Save("C:\\WORK\\NOTES.TXT", "n"), pc::kDosOk);
  r.WriteFile("Memo.Txt", "old");
  EXPECT_EQ(Save("C:\\WORK\\MEMO.TXT", "new"), pc::kDosOk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Memo.Txt", "notes.txt"}));
  EXPECT_EQ(r.ReadFile("Memo.Txt"), "new");
}

TEST_F(Volume, ReadOnlyFileOpensOnlyForReading) {
  r.WriteFile("ro.txt", "keep");
  chmod(r.WorkPath("ro.txt").c_str(), 0444);
  uint16_t h;
  EXPECT_EQ(dos().Open("ro.txt", 2, h), pc::kDosAccessDenied);
  EXPECT_EQ(dos().Create("ro.txt", h), pc::kDosAccessDenied);
  std::string got;
  EXPECT_TRUE(ReadAll("ro.txt", got));
  EXPECT_EQ(got, "keep");
  EXPECT_EQ(dos().OpenHandleCount(), 0);
}

TEST_F(Volume, DirectoriesAndFifosNeverOpenAsFiles) {
  std::filesystem::create_directory(r.WorkPath("sub"));
  ASSERT_EQ(mkfifo(r.WorkPath("pipe").c_str(), 0644), 0);
  for (const char* name : {"sub", "pipe", "C:\\WORK"}) {
    uint16_t h;
    EXPECT_NE(dos().Open(name, 0, h), pc::kDosOk) << name;
    EXPECT_NE(dos().Open(name, 2, h), pc::kDosOk) << name;
    EXPECT_NE(dos().Create(name, h), pc::kDosOk) << name;
  }
  EXPECT_EQ(dos().OpenHandleCount(), 0);
}

TEST_F(Volume, SizeBeyondThirtyTwoBitsIsAllOnes) {
  const struct {
    off_t size;
    uint32_t reported;
  } cases[] = {{10, 10}, {0xFFFFFFFFLL, 0xFFFFFFFFu}, {0x100000005LL, 0xFFFFFFFFu}, {0x500000000LL, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    r.WriteFile("big", "");
    ASSERT_EQ(truncate(r.WorkPath("big").c_str(), c.size), 0);  // sparse
    uint16_t h;
    ASSERT_EQ(dos().Open("big", 0, h), pc::kDosOk);
    uint32_t size = 0;
    EXPECT_EQ(dos().FileSize(h, size), pc::kDosOk);
    EXPECT_EQ(size, c.reported) << c.size;
    dos().Close(h);
  }
}

TEST_F(Volume, FailedWritesKeepTheOldFile) {
  const struct {
    const char* what;
    long free_space;
    bool close_fails;
  } cases[] = {{"close fails", -1, true}, {"disk full part-way", 2, false}, {"disk full", 0, false}};
  for (const auto& c : cases) {
    r.WriteFile("m.txt", "old contents");
    dos().SetFreeSpace(c.free_space);
    dos().SetCloseFails(c.close_fails);
    EXPECT_NE(Save("m.txt", "new contents"), pc::kDosOk) << c.what;
    EXPECT_EQ(r.ReadFile("m.txt"), "old contents") << c.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"m.txt"}) << c.what;
  }
}

TEST_F(Volume, ReplacingKeepsPermissionsAndSymbolicLinks) {
  std::filesystem::create_directory(r.WorkPath("real"));
  r.WriteFile("real/target.txt", "old");
  chmod(r.WorkPath("real/target.txt").c_str(), 0640);
  ASSERT_EQ(symlink("real/target.txt", r.WorkPath("link.txt").c_str()), 0);
  EXPECT_EQ(Save("link.txt", "new"), pc::kDosOk);
  EXPECT_TRUE(std::filesystem::is_symlink(r.WorkPath("link.txt")));
  EXPECT_EQ(r.ReadFile("real/target.txt"), "new");
  struct stat st;
  ASSERT_EQ(stat(r.WorkPath("real/target.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries("real"), std::vector<std::string>{"target.txt"});
}

TEST_F(Volume, LongNamesCanBeReplaced) {
  const std::string name(250, 'n');
  r.WriteFile(name, "old");
  EXPECT_EQ(Save(name, "new"), pc::kDosOk);
  EXPECT_EQ(r.ReadFile(name), "new");
}

// Sets the character set for one test, and UTF-8 again after it.
struct CharsetFor {
  explicit CharsetFor(const char* codeset) { pc::SetCharset(pc::Charset::Named(codeset)); }
  ~CharsetFor() { pc::SetCharset(pc::Charset()); }
};

TEST_F(Volume, NamesBeyondAsciiAreTheLocalesCharactersOnDisk) {
  // Under UTF-8: code page 437's é is é on disk, both ways.
  r.WriteFile("r\xC3\xA9sum\xC3\xA9.txt", "cv");
  std::string got;
  EXPECT_TRUE(ReadAll("r\x82sum\x82.txt", got));
  EXPECT_EQ(got, "cv");
  EXPECT_EQ(Save("C:\\WORK\\CAF\x82.TXT", "x"), pc::kDosOk);
  EXPECT_TRUE(r.Exists("CAF\xC3\xA9.TXT"));
  EXPECT_EQ(dos().ToDosArgument("caf\xC3\xA9.txt"), "caf\x82.txt");
  // A name that code page 437 cannot hold keeps its bytes, and is found
  // by them; so is a name written with code page 437's own bytes.
  EXPECT_EQ(dos().ToDosArgument("\xE6\x97\xA5.txt"), "\xE6\x97\xA5.txt");
  r.WriteFile("\xE6\x97\xA5.txt", "sun");
  EXPECT_TRUE(ReadAll("\xE6\x97\xA5.txt", got));
  EXPECT_EQ(got, "sun");
  r.WriteFile("old\x82.txt", "raw");
  EXPECT_TRUE(ReadAll("OLD\x82.TXT", got));
  EXPECT_EQ(got, "raw");

  // Under ISO-8859-1 é is one byte, and Σ has no place at all.
  CharsetFor latin1("ISO-8859-1");
  EXPECT_EQ(Save("na\x82ve.txt", "y"), pc::kDosOk);
  EXPECT_TRUE(r.Exists("na\xE9ve.txt"));
  uint16_t h;
  EXPECT_NE(dos().Create("\xE4.txt", h), pc::kDosOk);
  EXPECT_NE(dos().Open("\xE4.txt", 0, h), pc::kDosOk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"CAF\xC3\xA9.TXT", "na\xE9ve.txt", "old\x82.txt",
                                                 "r\xC3\xA9sum\xC3\xA9.txt", "\xE6\x97\xA5.txt"}));
  // The file named on the command line is made as it was typed, even where
  // the set cannot spell it the other way round.
  const std::string arg = dos().ToDosArgument("\xF8.txt");  // ø: not in code page 437
  EXPECT_EQ(Save(arg, "z"), pc::kDosOk);
  EXPECT_TRUE(r.Exists("\xF8.txt"));
}

}  // namespace
