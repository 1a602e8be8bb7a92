// The printer of the terminal front end: the bytes of one print command
// become one job of the system's print spooler, a program that reads the
// job on its standard input (lp), started in a session of its own. Without
// a spooler the bytes go nowhere, as printing to a PC's printer port goes
// unnoticed without a printer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class PrintSpooler {
 public:
  explicit PrintSpooler(std::string program = "lp") : program_(std::move(program)) {}
  ~PrintSpooler() { Reap(); }
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  void Add(uint8_t b) { job_.push_back(static_cast<char>(b)); }
  // Hands the bytes added since the last call to a new spooler process,
  // started without a shell, as a file on its standard input. False when
  // the job could not be stored or the spooler not started; the bytes are
  // dropped either way. Never waits for the spooler.
  bool Flush();
  // Collects spooler processes that have ended; never waits.
  void Reap();
  size_t Running() const { return children_.size(); }

 private:
  std::string program_;
  std::string job_;
  std::vector<int> children_;
};

}  // namespace pc
