// Where the text goes when the editor is told to end with changes: a new
// rescue file beside the edited one that replaces nothing and follows no
// link, else one in the home folder, else one named after its user in the
// folder for temporary files; standard error says which, or that none
// could be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../other_user.h"
#include "terminal_session.h"

namespace e2e {
namespace {

constexpr uid_t kNobody = 65534;

// The screen's rows joined, so that a message wrapped at the edge reads whole.
std::string ScreenText(Session& s) {
  std::string all;
  std::istringstream screen(s.Screen());
  for (std::string line; std::getline(screen, line);) all += line.substr(3);
  return all;
}

// A folder of the test's own, outside the editor's (a home folder, a
// file that a planted link points to).
struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = "/tmp/norvile-e2e-home-XXXXXX";
    path = mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

TEST(RescueFile, ANewFileThatReplacesNothingAndFollowsNoLink) {
  enum class Setting { kEarlierRescue, kPlantedLink, kUnwritableFolder, kUnwritableHome, kNowhere };
  enum class Where { kBeside, kHome, kTemp };
  struct Case {
    const char* what;
    Setting setting;
    const char* rescue;  // the rescue file's name; none when null
    Where where;
  };
  const Case cases[] = {
      {"an unrelated memo.sav stays", Setting::kEarlierRescue, "MEMO.SA1", Where::kBeside},
      {"a link planted in a sticky folder stays", Setting::kPlantedLink, "MEMO.SA1", Where::kBeside},
      {"an unwritable folder: the home folder", Setting::kUnwritableFolder, "MEMO.SAV", Where::kHome},
      {"an unwritable home too: the temporary folder", Setting::kUnwritableHome, "norvile-nobody-MEMO.SAV",
       Where::kTemp},
      {"nowhere to write", Setting::kNowhere, nullptr, Where::kBeside},
  };
  const bool root = geteuid() == 0;
  const testusers::ProgramForUser editor(NORVILE_BINARY, kNobody, kNobody);
  for (const Case& c : cases) {
    const bool as_nobody = root && c.setting != Setting::kEarlierRescue && c.setting != Setting::kPlantedLink;
    if (!root && c.setting == Setting::kUnwritableHome) continue;  // the name is nobody's
    if (as_nobody && !HaveProgram("setpriv")) {
      std::printf("skipped \"%s\": setpriv not installed\n", c.what);
      continue;
    }
    if (as_nobody && editor.path().empty()) {
      std::printf("skipped \"%s\": %s\n", c.what, editor.why().c_str());
      continue;
    }
    // Nowhere: /tmp too is read-only, in a mount namespace of the editor's,
    // all but the edited file's folder (which nobody may write anyway).
    constexpr const char* kReadOnlyTmp =
        "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && d=$(pwd -P) && mount --bind \"$d\" \"$d\" && "
        "mount -o remount,bind,rw \"$d\"";
    if (c.setting == Setting::kNowhere &&
        (!root || std::system(("unshare -m sh -c '" + std::string(kReadOnlyTmp) + "' 2>/dev/null").c_str()) != 0)) {
      std::printf("skipped \"%s\": /tmp cannot be made read-only here\n", c.what);
      continue;
    }
    Session s(kXterm);
    TempDir home, temp;
    ASSERT_FALSE(home.path.empty() || temp.path.empty());
    ASSERT_EQ(chmod(temp.path.c_str(), c.setting == Setting::kNowhere ? 0555 : 01777), 0);
    s.WriteFile("memo.txt", "old text\r\n");
    const std::string profile = home.path + "/.profile";
    std::ofstream(profile) << "keep";
    switch (c.setting) {
      case Setting::kEarlierRescue: s.WriteFile("memo.sav", "unrelated"); break;
      case Setting::kPlantedLink:
        // Another user plants the link where the victim's rescue would go.
        ASSERT_EQ(chmod(s.dir().c_str(), 01777), 0);
        ASSERT_EQ(symlink(profile.c_str(), (s.dir() + "/MEMO.SAV").c_str()), 0);
        if (root) {
          ASSERT_EQ(lchown((s.dir() + "/MEMO.SAV").c_str(), kNobody, kNobody), 0);
        }
        break;
      case Setting::kUnwritableFolder:
      case Setting::kUnwritableHome:
      case Setting::kNowhere:
        if (as_nobody) {
          ASSERT_EQ(chown((s.dir() + "/memo.txt").c_str(), kNobody, kNobody), 0);
          if (c.setting == Setting::kUnwritableFolder) {
            ASSERT_EQ(chown(home.path.c_str(), kNobody, kNobody), 0);
          }
        }
        ASSERT_EQ(chmod(s.dir().c_str(), 0555), 0);
        ASSERT_EQ(chmod(home.path.c_str(), c.setting == Setting::kUnwritableFolder ? 0755 : 0555), 0);
        break;
    }
    s.SetEnv("HOME", home.path);
    s.SetEnv("TMPDIR", temp.path);
    std::vector<std::string> argv = {NORVILE_BINARY, "memo.txt"};
    if (as_nobody) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", editor.path(), "memo.txt"};
    if (c.setting == Setting::kNowhere)
      argv.insert(argv.begin(), {"unshare", "-m", "sh", "-c", std::string(kReadOnlyTmp) + " && exec \"$@\"", "sh"});
    s.StartProgram(argv);
    ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << c.what << "\n" << s.Screen();
    s.Send("new ");
    ASSERT_TRUE(s.WaitFor(1, 0, "new old text")) << c.what << "\n" << s.Screen();
    ASSERT_TRUE(s.Signal(SIGTERM)) << c.what;
    EXPECT_EQ(s.WaitExit(), 255) << c.what;
    EXPECT_TRUE(s.ModesRestored()) << c.what;

    EXPECT_EQ(s.ReadFile("memo.txt"), "old text\r\n") << c.what;
    EXPECT_EQ(Slurp(profile), "keep") << c.what;
    if (c.setting == Setting::kEarlierRescue) {
      EXPECT_EQ(s.ReadFile("memo.sav"), "unrelated") << c.what;
    }
    if (c.setting == Setting::kPlantedLink) {
      EXPECT_EQ(std::filesystem::read_symlink(s.dir() + "/MEMO.SAV"), profile) << c.what;
    }
    if (c.rescue) {
      const std::string path = (c.where == Where::kHome   ? home.path
                                : c.where == Where::kTemp ? temp.path
                                                          : s.dir()) +
                               "/" + c.rescue;
      EXPECT_EQ(Slurp(path), "new old text\r\n\x1A") << c.what;
      struct stat st {};
      EXPECT_EQ(lstat(path.c_str(), &st), 0) << c.what;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
      EXPECT_NE(ScreenText(s).find("norvile: the changed text was written to " + path), std::string::npos)
          << c.what << "\n"
          << s.Screen();
    } else {
      EXPECT_FALSE(s.Exists("MEMO.SAV") || s.Exists("MEMO.SA1")) << c.what;
      EXPECT_NE(ScreenText(s).find("norvile: no rescue file could be written: the changed text is lost"),
                std::string::npos)
          << c.what << "\n"
          << s.Screen();
    }
    chmod(s.dir().c_str(), 0700);
    chmod(home.path.c_str(), 0700);
  }
}

// The rescue goes to the folder that holds the edited file, reached as the
// save reaches it, whatever stands beside it under the name in capitals,
// and it is written as the save would write the file.
TEST(RescueFile, BesideTheFileAsTheSaveReachesItInTheFilesOwnForm) {
  enum class Twin { kFolder, kLink, kNone };
  const struct {
    const char* what;
    Twin twin;  // what WORK is beside work
    bool unix_text;
    std::string file, rescue;
  } cases[] = {
      {"a folder spelt in capitals beside it", Twin::kFolder, false, "old text\r\n", "new old text\r\n\x1A"},
      {"a link spelt in capitals beside it", Twin::kLink, false, "old text\r\n", "new old text\r\n\x1A"},
      {"Unix text in UTF-8", Twin::kNone, true, "caf\xC3\xA9\nold text\n", "new caf\xC3\xA9\nold text\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(kXterm);
    TempDir elsewhere;
    ASSERT_EQ(mkdir((s.dir() + "/work").c_str(), 0755), 0);
    if (c.twin == Twin::kFolder) {
      ASSERT_EQ(mkdir((s.dir() + "/WORK").c_str(), 0755), 0);
    }
    if (c.twin == Twin::kLink) {
      ASSERT_EQ(symlink(elsewhere.path.c_str(), (s.dir() + "/WORK").c_str()), 0);
    }
    s.WriteFile("work/notes.txt", c.file);
    s.Start(c.unix_text ? std::vector<std::string>{"--unix", "work/notes.txt"}
                        : std::vector<std::string>{"work/notes.txt"});
    ASSERT_TRUE(s.WaitFor(1, 0, c.unix_text ? "caf\xC3\xA9" : "old text")) << s.Screen();
    s.Send("new ");
    ASSERT_TRUE(s.WaitFor(1, 0, "new ")) << s.Screen();
    ASSERT_TRUE(s.Signal(SIGTERM));
    EXPECT_EQ(s.WaitExit(), 255) << s.Screen();
    EXPECT_EQ(s.ReadFile("work/NOTES.SAV"), c.rescue);
    EXPECT_EQ(s.ReadFile("work/notes.txt"), c.file);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path));
    if (c.twin == Twin::kFolder) {
      EXPECT_TRUE(std::filesystem::is_empty(s.dir() + "/WORK"));
    }
  }
}

}  // namespace
}  // namespace e2e
