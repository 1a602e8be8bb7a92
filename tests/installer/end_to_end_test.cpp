// A binding changed in the stored program takes effect in the editor: the
// patched area, put where the engine reads its bindings, drives the real
// dispatch. And the built installation program gives its exit codes.
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "editor/engine/installation_area.h"
#include "engine/fixture.h"
#include "program_copy.h"

namespace {

// Puts an area into the engine's installation area for one test.
class InstalledArea {
 public:
  explicit InstalledArea(const std::string& area) : saved_(norvile::InstallationArea) {
    EXPECT_EQ(area.size(), norvile::kAreaSize);
    std::copy(area.begin(), area.end(), norvile::InstallationArea.begin());
  }
  ~InstalledArea() { norvile::InstallationArea = saved_; }

 private:
  std::array<uint8_t, norvile::kAreaSize> saved_;
};

class Patched : public ::testing::TestWithParam<std::string> {};

TEST_P(Patched, NewKeyWorksAndTheOldOneNoLonger) {
  ProgramCopy program(GetParam());
  ASSERT_EQ(program.Run({"bind", "char-left", "primary", "^K^L"}).code, 0);
  ASSERT_EQ(program.Run({"unbind", "delete-char", "secondary"}).code, 0);
  ASSERT_EQ(program.Run({"delimiters", "-\\t \\0"}).code, 0);
  InstalledArea installed(program.Area());
  struct {
    const char* keys;
    const char* text;
  } const cases[] = {
      {"<End>^K^Lx<Esc>", "abc.d-xe\r\n"},           // the new key moves left
      {"<End>^Kl^K^L<Left>y<Esc>", "abc.yd-e\r\n"},  // ^K l as well; the secondary key still works
      {"<Right><Right>^S^Sz<Esc>", "abzc.d-e\r\n"},  // the old key does nothing
      {"<Del>^G<Esc>", "bc.d-e\r\n"},                // the unbound Del is ignored, ^G still deletes
      {"^Fw<Esc>", "abc.d-we\r\n"},                  // "." is no longer a delimiter, "-" still is
  };
  for (const auto& c : cases) {
    EditorFixture f("abc.d-e\r\n");
    EXPECT_EQ(f.Edit(c.keys), 1) << c.keys;
    EXPECT_EQ(f.Text(), c.text) << c.keys;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Patched, ::testing::ValuesIn(ProgramSources()), SourceName);

// Undo and redo answer their default keys while the area leaves them
// unbound; a key bound in the area is the area's, and the two commands
// take keys of their own like any other.
TEST(DefaultKeys, GiveWayToTheAreaAndUndoCanBeBound) {
  ProgramCopy program;
  ASSERT_EQ(program.Run({"bind", "char-left", "secondary", "^U"}).code, 0);
  ASSERT_EQ(program.Run({"bind", "undo", "primary", "^K^U"}).code, 0);
  const std::string list = program.Run({}).out;
  EXPECT_NE(list.find(" 17  undo              ^K^U         none\n"), std::string::npos) << list;
  EXPECT_NE(list.find(" 18  redo              none         none    default ^Q^U\n"), std::string::npos) << list;
  InstalledArea installed(program.Area());
  EditorFixture f("abc\r\n");
  EXPECT_EQ(f.Edit("<End>x^Uy^K^U^K^U^Q^U<Esc>"), 1);
  EXPECT_EQ(f.Text(), "abcx\r\n") << "^U moved left; ^K^U took back y and x, ^Q^U gave x back";
}

// The insert-control-character command bound to two keys, typed one at a
// time: the keys shown on the status line while it waits are all gone
// once the character is in.
TEST(TwoKeyBinding, ControlCharLeavesNoKeysOnTheStatusLine) {
  ProgramCopy program;
  ASSERT_EQ(program.Run({"bind", "control-char", "primary", "^Q^G"}).code, 0);
  InstalledArea installed(program.Area());
  EditorFixture f("abc\r\n");
  f.rig.Type("^Q");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0).substr(0, 2), "^Q"); });
  f.rig.Type("^G");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0).substr(0, 4), "^P  "); });
  f.rig.Type("^B");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0).substr(0, 5), "     ") << f.Row(0); });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(),
            "\x02"
            "abc\r\n");
}

int RunTool(const std::string& args, const std::string& folder, std::string& err) {
  const std::string err_file = folder + "/stderr";
  const int status = std::system(
      (std::string("'") + NORVILE_INSTALL_PROGRAM + "' " + args + " >/dev/null 2>'" + err_file + "'").c_str());
  err = ReadBytes(err_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, GivesZeroOrOneWithItsMessage) {
  ProgramCopy program;
  std::string err;
  EXPECT_EQ(RunTool("'" + program.path() + "'", program.folder(), err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(RunTool("'" + program.path() + "' bind 1 primary '^K^L'", program.folder(), err), 0);
  EXPECT_EQ(RunTool("'" + program.path() + "' bind 5 primary Esc", program.folder(), err), 1);
  EXPECT_NE(err.find("norvile-install: refused: Esc for command 5 (line-up) could never be reached"), std::string::npos)
      << err;
  EXPECT_EQ(RunTool("", program.folder(), err), 1);
  EXPECT_NE(err.find("usage:"), std::string::npos);
}

// --help and --version need no program file: they print to standard
// output and end with 0.
TEST(Program, HelpAndVersionNeedNoProgram) {
  for (const std::string option : {"--help", "--version"}) {
    const std::string command = std::string("'") + NORVILE_INSTALL_PROGRAM + "' " + option + " </dev/null 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    if (option == "--help") {
      EXPECT_TRUE(out.starts_with("usage: norvile-install PROGRAM ")) << out;
      EXPECT_NE(out.find("man norvile-install"), std::string::npos) << out;
    } else {
      EXPECT_TRUE(out.starts_with("norvile-install ") && out.size() > 17 && std::isdigit(out[16]) && out.back() == '\n')
          << out;
    }
  }
}

}  // namespace
