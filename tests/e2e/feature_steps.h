// What the feature tests share: waiting for the cursor where the status
// line and the terminal both show it, a stand-in print spooler, and the
// terminals they run in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "terminal_session.h"

namespace e2e {

// A cursor place: the text line and column that the status line counts
// (from 1), and the window row the line stands on.
struct Where {
  int line, col, row;
};

inline std::string Padded(int n, size_t width) {
  std::string s = std::to_string(n);
  s.resize(std::max(width, s.size()), ' ');
  return s;
}

// Waits until the status line reads "Line <line> Col <col>" and the
// terminal's cursor stands in that place (the window not scrolled
// sideways).
inline ::testing::AssertionResult CursorAt(Session& s, Where w, int timeout_ms = 5000) {
  const std::string fields = Padded(w.line, 5) + "Col " + Padded(w.col, 3);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::string status = s.Row(0);
    const Session::Cursor c = s.CursorNow();
    const bool shown = status.size() >= 11 + fields.size() && status.compare(11, fields.size(), fields) == 0;
    if (shown && c.row == w.row && c.col == w.col - 1) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline)
      return ::testing::AssertionFailure() << "want line " << w.line << " col " << w.col << " on row " << w.row
                                           << ", cursor at " << c.row << "," << c.col << "\n"
                                           << s.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits until done() holds; the editor repaints its rows one by one, so a
// picture may take a moment to be complete.
template <class Done>
bool Eventually(Done done, int timeout_ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits until the cell at row, col looks so.
inline ::testing::AssertionResult LooksSo(Session& s, int row, int col, const Look& want) {
  if (Eventually([&] { return LookOf(s.At(row, col)) == want; })) return ::testing::AssertionSuccess();
  Look got = LookOf(s.At(row, col));
  std::ostringstream os;
  PrintTo(got, &os);
  os << " at " << row << "," << col << ", want ";
  PrintTo(want, &os);
  return ::testing::AssertionFailure() << os.str() << "\n" << s.Screen();
}

// Puts a stand-in print spooler named lp first on the editor's PATH: the
// shell script given, which finds the folder for its jobs in $spool. Gives
// that folder.
inline std::string InstallSpooler(Session& s, const std::string& script) {
  namespace fs = std::filesystem;
  const std::string bin = s.dir() + "/bin", spool = s.dir() + "/spool";
  fs::create_directories(bin);
  fs::create_directories(spool);
  std::ofstream(bin + "/lp") << "#!/bin/sh\nspool='" << spool << "'\n" << script;
  fs::permissions(bin + "/lp", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  s.SetEnv("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  return spool;
}

// The lead terminal of each emulator.
inline const auto kBothEmulators = ::testing::Values(kXterm, kTmuxTerm);

class Feature : public ::testing::TestWithParam<TerminalKind> {
 protected:
  void SetUp() override {
    if (!Available(GetParam().emulator)) GTEST_SKIP() << "terminal emulator not installed";
  }
  int colours() const { return GetParam().colours; }
};

}  // namespace e2e
