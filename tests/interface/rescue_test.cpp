// The rescue file written when the program must end at once.
#include "editor/interface/rescue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/fixture.h"

namespace {

TEST(RescueName, TakesTheExtensionsPlace) {
  struct Case {
    const char* name;
    int n;
    const char* rescue;
  } cases[] = {{"C:\\MEMO.TXT", 0, "C:\\MEMO.SAV"},   {"C:\\MEMO.DIR\\MEMO", 0, "C:\\MEMO.DIR\\MEMO.SAV"},
               {"C:\\MEMO.", 0, "C:\\MEMO.SAV"},      {"C:MEMO", 0, "C:MEMO.SAV"},
               {"C:\\MEMO.TXT", 1, "C:\\MEMO.SA1"},   {"C:\\MEMO.TXT", 9, "C:\\MEMO.SA9"},
               {"C:\\MEMO.TXT", 10, "C:\\MEMO.S10"},  {"C:\\MEMO.TXT", 99, "C:\\MEMO.S99"},
               {"C:\\MEMO.TXT", 100, "C:\\MEMO.100"}, {"C:\\MEMO.TXT", 999, "C:\\MEMO.999"}};
  for (const Case& c : cases) EXPECT_EQ(norvile::RescueName(c.name, c.n), c.rescue) << c.name << " " << c.n;
}

TEST(Rescue, WritesTheChangedTextWithTheLineBeingTyped) {
  EditorFixture f("first\r\nsecond\r\n");
  f.rig.WriteFile("TEST.TXT", "first\r\nsecond\r\n");
  f.rig.Type("<Down>new ");
  // The callback runs inside the Edit call below, once "new " is typed, so the rescue meets a line
  // that is still being edited.
  f.rig.Then([&] {
    const norvile::RescueResult r = norvile::RescueChangedText(f.desc);
    EXPECT_TRUE(r.needed);
    EXPECT_EQ(r.written_to, f.rig.WorkPath("TEST.SAV"));
  });
  // With this umask a plain 0666 create would give 0644, so the 0600 below cannot come from a
  // strict umask. It is set around Edit because the rescue writes during it, and put back because
  // it holds for the whole process.
  const mode_t umask_before = umask(022);
  f.Edit("");
  umask(umask_before);
  EXPECT_EQ(f.rig.ReadFile("TEST.SAV"), "first\r\nnew second\r\n\x1A");
  EXPECT_EQ(f.rig.ReadFile("TEST.TXT"), "first\r\nsecond\r\n");  // never over the edited file
  // The text may be private: others get no access, whatever the umask.
  struct stat st {};
  ASSERT_EQ(stat(f.rig.WorkPath("TEST.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Moving the cursor does not count as a change. Here needed is false, which tells this empty
// written_to from that of a rescue that found no place to write.
TEST(Rescue, AnUnchangedTextWritesNothing) {
  EditorFixture f("first\r\n");
  f.rig.Then([&] {
    const norvile::RescueResult r = norvile::RescueChangedText(f.desc);
    EXPECT_FALSE(r.needed);
    EXPECT_EQ(r.written_to, "");
  });
  f.Edit("<Down><Right>");
  EXPECT_FALSE(f.rig.Exists("TEST.SAV"));
}

TEST(Rescue, AfterAnEditEndedUsesTheHostsView) {
  EditorFixture f("abc");
  ASSERT_EQ(f.Edit("x<Esc>"), 1);
  EXPECT_EQ(norvile::RescueChangedText(f.desc).written_to, f.rig.WorkPath("TEST.SAV"));
  // The end mark 1Ah follows the text directly; a last line without CR LF does not get one.
  EXPECT_EQ(f.rig.ReadFile("TEST.SAV"), "xabc\x1A");
}

// After a fault the text is written as it stands, into the folder opened
// beforehand, to the first rescue name that is free; what the line
// buffer holds is not stored then. An unchanged text writes nothing.
TEST(Rescue, AfterAFaultTheTextAsItStandsGoesToAFreeName) {
  for (const bool changed : {true, false}) {
    EditorFixture f("first\r\nsecond\r\n");
    f.rig.WriteFile("TEST.SAV", "earlier");
    norvile::PrepareFaultRescue(f.desc);
    f.rig.Type(changed ? "<Down>^Ynew " : "<Down>");
    f.rig.Then([&] { norvile::RescueAfterFault(); });
    f.Edit("");
    EXPECT_EQ(f.rig.ReadFile("TEST.SAV"), "earlier");
    EXPECT_EQ(f.rig.Exists("TEST.SA1"), changed);
    if (changed) {
      EXPECT_EQ(f.rig.ReadFile("TEST.SA1"), "first\r\n\x1A");
      struct stat st {};
      ASSERT_EQ(stat(f.rig.WorkPath("TEST.SA1").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
  }
}

// Whatever already has a rescue name, in any case, stays as it is: the
// text goes to the first free name.
TEST(Rescue, TakesTheFirstFreeNameAndLeavesWhatIsThere) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* edited;
    std::vector<std::string> taken;  // files holding "old"
    const char* link;                // a symbolic link of this name to a file outside
    const char* folder;              // a folder of this name
    const char* rescue;
  };
  std::vector<std::string> to_s99 = {"TEST.SAV"};
  for (int n = 1; n < 100; ++n) to_s99.push_back(norvile::RescueName("TEST.TXT", n));
  const Case cases[] = {
      {"nothing there", "TEST.TXT", {}, nullptr, nullptr, "TEST.SAV"},
      {"an unrelated file in lower case", "TEST.TXT", {"test.sav"}, nullptr, nullptr, "TEST.SA1"},
      {"an earlier rescue", "TEST.TXT", {"TEST.SAV", "Test.Sa1"}, nullptr, nullptr, "TEST.SA2"},
      {"the one-digit names taken",
       "TEST.TXT",
       {"TEST.SAV", "TEST.SA1", "TEST.SA2", "TEST.SA3", "TEST.SA4", "TEST.SA5", "TEST.SA6", "TEST.SA7", "TEST.SA8",
        "TEST.SA9"},
       nullptr,
       nullptr,
       "TEST.S10"},
      {"the two-digit names taken", "TEST.TXT", to_s99, nullptr, nullptr, "TEST.100"},
      {"a link of the name", "TEST.TXT", {}, "TEST.SAV", nullptr, "TEST.SA1"},
      {"a link of the name, in lower case", "TEST.TXT", {}, "test.sav", nullptr, "TEST.SA1"},
      {"a folder of the name", "TEST.TXT", {}, nullptr, "TEST.SAV", "TEST.SA1"},
      {"the edited file's own name", "TEST.SAV", {}, nullptr, nullptr, "TEST.SA1"},
  };
  for (const Case& c : cases) {
    EditorFixture f("abc");
    std::string name = std::string("C:\\WORK\\") + c.edited;
    std::strcpy(f.desc.d.FileNamePtr, name.c_str());
    f.rig.WriteFile(c.edited, "edited");
    for (const std::string& t : c.taken) f.rig.WriteFile(t, "old");
    const std::string outside = f.rig.root() + "/profile";
    std::ofstream(outside) << "keep";
    if (c.link) fs::create_symlink(outside, f.rig.WorkPath(c.link));
    if (c.folder) fs::create_directory(f.rig.WorkPath(c.folder));
    ASSERT_EQ(f.Edit("x<Esc>"), 1) << c.what;

    EXPECT_EQ(norvile::RescueChangedText(f.desc).written_to, f.rig.WorkPath(c.rescue)) << c.what;
    EXPECT_EQ(f.rig.ReadFile(c.rescue), "xabc\x1A") << c.what;
    EXPECT_EQ(f.rig.ReadFile(c.edited), "edited") << c.what;
    for (const std::string& t : c.taken) EXPECT_EQ(f.rig.ReadFile(t), "old") << c.what << ": " << t;
    EXPECT_EQ(f.rig.ReadFile("../profile"), "keep") << c.what;
    if (c.link) {
      EXPECT_EQ(fs::read_symlink(f.rig.WorkPath(c.link)), outside) << c.what;
    }
  }
}

// Sets HOME for one test and puts the old value back.
class HomeIs {
 public:
  explicit HomeIs(const char* value) {
    // Copied at once, because the setenv or unsetenv below may make the pointer from getenv
    // invalid.
    if (const char* old = getenv("HOME")) old_ = old;
    if (value)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
  }
  // Runs at the end of each pass of the loop that uses it, so no case sees the HOME of the one
  // before.
  ~HomeIs() {
    if (old_.empty())
      unsetenv("HOME");
    else
      setenv("HOME", old_.c_str(), 1);
  }

 private:
  // Empty stands for no HOME to put back.
  std::string old_;
};

// A folder that cannot take the rescue (here it is gone) sends it to the
// home folder; without a home folder on the volume nothing is written and
// the result says so.
TEST(Rescue, GoesHomeWhenTheFilesFolderCannotTakeIt) {
  struct Case {
    const char* what;
    bool home_on_volume;
    bool home_taken;
  } cases[] = {{"home folder", true, false}, {"home folder, name taken", true, true}, {"no home", false, false}};
  for (const Case& c : cases) {
    EditorFixture f("abc");
    // No folder GONE is made on the rig's volume, so the first choice of place has to fail.
    std::strcpy(f.desc.d.FileNamePtr, "C:\\GONE\\TEST.TXT");
    const std::string home = f.rig.root() + "/home/me";
    std::filesystem::create_directories(home);
    // The lower-case name still counts as TEST.SAV, which moves the rescue on to TEST.SA1.
    if (c.home_taken) std::ofstream(home + "/test.sav") << "old";
    // The object must outlive the RescueChangedText call below, which is when the home folder
    // matters.
    HomeIs set(c.home_on_volume ? home.c_str() : "/nonexistent");
    ASSERT_EQ(f.Edit("x<Esc>"), 1) << c.what;

    const norvile::RescueResult r = norvile::RescueChangedText(f.desc);
    EXPECT_TRUE(r.needed) << c.what;
    if (!c.home_on_volume) {
      // needed stays true while written_to is empty: the text had changed but was saved nowhere.
      EXPECT_EQ(r.written_to, "") << c.what;
      EXPECT_TRUE(std::filesystem::is_empty(home)) << c.what;
      continue;
    }
    const std::string rescue = home + (c.home_taken ? "/TEST.SA1" : "/TEST.SAV");
    EXPECT_EQ(r.written_to, rescue) << c.what;
    // ReadFile starts from the work folder, so the host path is cut to its last part and reached
    // through "..".
    EXPECT_EQ(f.rig.ReadFile("../home/me/" + rescue.substr(rescue.rfind('/') + 1)), "xabc\x1A") << c.what;
  }
}

}  // namespace
