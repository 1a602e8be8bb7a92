// Names of things that are not files, given to the real program: each is
// refused at once, before the editor takes the screen; none of them is
// read or waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "terminal_session.h"

namespace e2e {
namespace {

TEST(SpecialFiles, AreRefusedWithoutWaiting) {
  struct Case {
    const char* what;
    const char* arg;
    const char* shown;  // the name in the message
  };
  const Case cases[] = {
      {"endless device", "/dev/zero", "C:\\DEV\\ZERO"},
      {"terminal device", "/dev/tty", "C:\\DEV\\TTY"},
      {"FIFO without a writer", "fifo", nullptr},
      {"directory", "/tmp", "C:\\TMP"},
  };
  for (const Case& c : cases) {
    Session s({Emulator::kVterm, "xterm-256color", 256});
    ASSERT_EQ(mkfifo((s.dir() + "/fifo").c_str(), 0644), 0);
    s.Start({c.arg});
    ASSERT_EQ(s.WaitExit(), 1) << c.what << "\n" << s.Screen();
    std::string shown = c.shown ? c.shown : "C:" + s.dir() + "/FIFO";
    for (char& ch : shown) {
      if (ch == '/') ch = '\\';
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    }
    EXPECT_EQ(s.Row(0), "Illegal path or filename " + shown) << c.what;
    EXPECT_TRUE(s.ModesRestored()) << c.what;
  }
}

}  // namespace
}  // namespace e2e
