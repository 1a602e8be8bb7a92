// The headless rig for tests: a stand-in PC with scripted keys, a test
// clock and a temporary drive C:, plus helpers to write keys readably.
// Whenever the program waits for a key, the engine's rules are checked
// (invariants.h); a broken one fails the test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/driver.h"

namespace rig {

// Key words from a readable script. Plain characters stand for
// themselves; ^X is a control key; <Name> is a named key: <Esc> <Enter>
// <Tab> <BS> <CtrlEnter> <Left> <Right> <Up> <Down> <Home> <End> <PgUp>
// <PgDn> <Ins> <Del> <CtrlLeft> <CtrlRight> <CtrlHome> <CtrlEnd>
// <CtrlPgUp> <CtrlPgDn> <F1>..<F10> <Alt-X> (any letter) <Break> <^> (a
// caret) and <xHH> (the character HH).
std::vector<uint16_t> Keys(const std::string& script);

class Rig {
 public:
  explicit Rig(pc::Adapter adapter = pc::Adapter::kEga);
  ~Rig();

  pc::Machine& pc() { return *machine_; }
  pc::HeadlessFrontend& fe() { return frontend_; }
  // The temporary folder that is drive C:; the program's working directory
  // is its subfolder "work" (C:\work), made on start.
  const std::string& root() const { return root_; }
  std::string WorkPath(const std::string& name) const { return root_ + "/work/" + name; }

  // Keys delivered together the next time the program waits.
  void Type(const std::string& script) { frontend_.Keys(Keys(script)); }
  void Then(std::function<void()> fn) { frontend_.Then(std::move(fn)); }

  // Text of a screen row, trailing blanks cut.
  std::string Row(int row) const;
  std::string Screen() const;  // all rows, one per line

  // Files in the temporary drive.
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // Runs the whole program as `norvile args...`; gives the exit code (or
  // -1 when the key script ran out first).
  int RunProgram(const std::vector<std::string>& args, const norvile::RunStart& start = {});

 private:
  pc::HeadlessFrontend frontend_;
  std::string root_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace rig
