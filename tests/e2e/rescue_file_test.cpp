// Where the text goes when the editor is told to end with changes: a new
// rescue file beside the edited one that replaces nothing and follows no
// link, else one in the home folder; standard error says which, or that
// none could be written.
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

bool HaveProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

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
  enum class Setting { kEarlierRescue, kPlantedLink, kUnwritableFolder, kNowhere };
  struct Case {
    const char* what;
    Setting setting;
    const char* rescue;  // in the edited file's folder, else in the home folder; none when null
    bool home;
  };
  const Case cases[] = {
      {"an unrelated memo.sav stays", Setting::kEarlierRescue, "MEMO.SA1", false},
      {"a link planted in a sticky folder stays", Setting::kPlantedLink, "MEMO.SA1", false},
      {"an unwritable folder: the home folder", Setting::kUnwritableFolder, "MEMO.SAV", true},
      {"nowhere to write", Setting::kNowhere, nullptr, false},
  };
  const bool root = geteuid() == 0;
  const testusers::ProgramForUser editor(NORVILE_BINARY, kNobody, kNobody);
  for (const Case& c : cases) {
    const bool as_nobody = root && (c.setting == Setting::kUnwritableFolder || c.setting == Setting::kNowhere);
    if (as_nobody && !HaveProgram("setpriv")) {
      std::printf("skipped \"%s\": setpriv not installed\n", c.what);
      continue;
    }
    if (as_nobody && editor.path().empty()) {
      std::printf("skipped \"%s\": %s\n", c.what, editor.why().c_str());
      continue;
    }
    Session s(TerminalKind{Emulator::kVterm, "xterm-256color", 256});
    TempDir home;
    ASSERT_FALSE(home.path.empty());
    s.WriteFile("memo.txt", "old text\r\n");
    const std::string profile = home.path + "/.profile";
    std::ofstream(profile) << "keep";
    switch (c.setting) {
      case Setting::kEarlierRescue:
        s.WriteFile("memo.sav", "unrelated");
        break;
      case Setting::kPlantedLink:
        // Another user plants the link where the victim's rescue would go.
        ASSERT_EQ(chmod(s.dir().c_str(), 01777), 0);
        ASSERT_EQ(symlink(profile.c_str(), (s.dir() + "/MEMO.SAV").c_str()), 0);
        if (root) {
          ASSERT_EQ(lchown((s.dir() + "/MEMO.SAV").c_str(), kNobody, kNobody), 0);
        }
        break;
      case Setting::kUnwritableFolder:
      case Setting::kNowhere:
        if (as_nobody) {
          ASSERT_EQ(chown((s.dir() + "/memo.txt").c_str(), kNobody, kNobody), 0);
          if (c.setting == Setting::kUnwritableFolder) {
            ASSERT_EQ(chown(home.path.c_str(), kNobody, kNobody), 0);
          }
        }
        ASSERT_EQ(chmod(s.dir().c_str(), 0555), 0);
        ASSERT_EQ(chmod(home.path.c_str(), c.setting == Setting::kNowhere ? 0555 : 0755), 0);
        break;
    }
    s.SetEnv("HOME", home.path);
    std::vector<std::string> argv = {NORVILE_BINARY, "memo.txt"};
    if (as_nobody) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", editor.path(), "memo.txt"};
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
      const std::string path = (c.home ? home.path : s.dir()) + "/" + c.rescue;
      EXPECT_EQ(Slurp(path), "new old text\r\n\x1A") << c.what;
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

}  // namespace
}  // namespace e2e
