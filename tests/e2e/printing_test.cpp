// Printing through a stand-in spooler named lp, first on PATH, that takes
// its time: it must get the whole job, in a session of its own without the
// editor's terminal, and still be there to finish it after the editor has
// ended and its terminal has gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "feature_steps.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class Printing : public Feature {};

// The spooler says it has started, waits, then writes down its process and session ids,
// whether it can open a terminal, what its standard input is, and the job.
constexpr const char* kSlowSpooler =
    ": > \"$spool/started\"\n"
    "sleep 2\n"
    "read -r stat < /proc/$$/stat; set -- $stat\n"
    "if (: </dev/tty) 2>/dev/null; then tty=tty; else tty=no-tty; fi\n"
    "if [ -t 0 ]; then in=terminal; elif [ -p /dev/stdin ]; then in=pipe; else in=file; fi\n"
    "cat > \"$spool/job.part\"\n"
    "echo \"$$ $6 $tty $in\" > \"$spool/facts\"\n"
    "mv \"$spool/job.part\" \"$spool/job\"\n";

TEST_P(Printing, SpoolerGetsTheWholeJobApartFromTheTerminalAndOutlivesTheEditor) {
  Session s(GetParam());
  const std::string spool = InstallSpooler(s, kSlowSpooler);
  fs::create_directories(s.dir() + "/tmp");
  s.SetEnv("TMPDIR", s.dir() + "/tmp");
  // Longer than a small pipe holds.
  std::string text;
  for (int i = 0; text.size() < 50000; ++i) text += "line " + std::to_string(i) + " of the print job\r\n";
  s.WriteFile("memo.txt", text);
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "line 0 of the print job")) << s.Screen();

  s.Send("\x0b\x10");
  // A key typed while the text is printed would stop it.
  ASSERT_TRUE(Eventually([&] { return fs::exists(spool + "/started"); }, 10000)) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  s.HangUp();

  ASSERT_TRUE(Eventually([&] { return fs::exists(spool + "/job"); }, 10000)) << "the spooler did not finish";
  std::ifstream in(spool + "/job", std::ios::binary);
  const std::string job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The whole text, up to the CR of the line end the editor puts after it.
  EXPECT_EQ(job.size(), text.size() + 1);
  EXPECT_TRUE(job == text + "\r");
  std::istringstream facts(s.ReadFile("spool/facts"));
  std::string pid, sid, tty, input;
  facts >> pid >> sid >> tty >> input;
  EXPECT_EQ(sid, pid) << "the spooler leads a session of its own";
  EXPECT_EQ(tty, "no-tty");
  EXPECT_EQ(input, "file");
  EXPECT_TRUE(fs::is_empty(s.dir() + "/tmp")) << "the job's file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Terminals, Printing, ::testing::Values(kXterm),
                         KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
