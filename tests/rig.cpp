/*
 * Turns readable key scripts into 16-bit key words and builds the headless PC that the tests run
 * against. A Rig makes a temporary folder for the drive, sets a machine on top of it and installs
 * that machine for the program, so the Rig must outlive the code under test. Keys typed through
 * the front end drive the program, and the row, screen and file helpers then read back what it
 * left.
 */
#include "rig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "editor/engine/remembered_buffer.h"
#include "invariants.h"
#include "shell/driver.h"

namespace rig {
namespace {

// A key without a character has its scan code in the high byte and zero in the low byte: 0x4B
// gives 0x4B00.
uint16_t Ext(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

const std::map<std::string, uint16_t>& Named() {
  // clang-format off
  static const std::map<std::string, uint16_t> names = {
      {"Esc", 0x011B},          {"Enter", 0x1C0D},       {"Tab", 0x0F09},        {"BS", 0x0E08},
      {"CtrlEnter", 0x1C0A},    {"Left", Ext(0x4B)},     {"Right", Ext(0x4D)},   {"Up", Ext(0x48)},
      {"Down", Ext(0x50)},      {"Home", Ext(0x47)},     {"End", Ext(0x4F)},     {"PgUp", Ext(0x49)},
      {"PgDn", Ext(0x51)},      {"Ins", Ext(0x52)},      {"Del", Ext(0x53)},     {"CtrlLeft", Ext(0x73)},
      {"CtrlRight", Ext(0x74)}, {"CtrlHome", Ext(0x77)}, {"CtrlEnd", Ext(0x75)}, {"CtrlPgUp", Ext(0x84)},
      {"CtrlPgDn", Ext(0x76)},  {"Break", 0x0000},       {"^", '^'},             {"F1", Ext(0x3B)},
      {"F2", Ext(0x3C)},        {"F3", Ext(0x3D)},       {"F4", Ext(0x3E)},      {"F5", Ext(0x3F)},
      {"F6", Ext(0x40)},        {"F7", Ext(0x41)},       {"F8", Ext(0x42)},      {"F9", Ext(0x43)},
      {"F10", Ext(0x44)},
  };
  // clang-format on
  return names;
}

// Scan codes of the letters for Alt keys.
constexpr uint8_t kAltScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

// Scans left to right, each pass taking one key. A ^ at the very end, a < with no > after it and
// the pair <> stand for themselves.
std::vector<uint16_t> Keys(const std::string& s) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Unsigned first, so that a byte from 0x80 up is not sign-extended into the high byte of the
    // key word.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '^' && i + 1 < s.size()) {
      // Keeps the low five bits, so the letter's case does not matter: ^Q and ^q both give 0x11.
      out.push_back(static_cast<uint16_t>(s[++i] & 0x1F));
    } else if (c == '<' && s.find('>', i) != std::string::npos && s.find('>', i) > i + 1) {
      size_t close = s.find('>', i);
      std::string name = s.substr(i + 1, close - i - 1);
      i = close;
      if (name.size() == 5 && name.compare(0, 4, "Alt-") == 0) {
        char l = static_cast<char>(name[4] | 0x20);
        // <Alt-P> lowers P to p, takes entry 15, which is 0x19, and gives 0x1900.
        out.push_back(Ext(kAltScan[l - 'a']));
      } else if (name.size() == 3 && name[0] == 'x') {
        // Only the character is set, with scan code zero: <x1B> gives 0x001B, while <Esc> gives
        // 0x011B.
        out.push_back(static_cast<uint16_t>(std::stoi(name.substr(1), nullptr, 16)));
      } else {
        auto it = Named().find(name);
        if (it == Named().end()) throw std::invalid_argument("unknown key <" + name + ">");
        out.push_back(it->second);
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Rig::Rig(pc::Adapter adapter) {
  // mkdtemp writes the folder's final name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/norvile-rig-XXXXXX";
  root_ = mkdtemp(tmpl);
  std::filesystem::create_directory(root_ + "/work");
  machine_ = std::make_unique<pc::Machine>(frontend_, adapter, std::make_unique<pc::DosVolume>(root_, "/work"));
  pc::InstallPc(machine_.get());
  // Every test checks the engine's rules each time the program waits.
  frontend_.OnEveryWait([this] {
    // A broken rule is recorded without stopping the run, so the test goes on to its own checks.
    const std::string broken = invariants::Broken(*machine_);
    if (!broken.empty()) ADD_FAILURE() << "while the program waits for a key: " << broken;
  });
}

Rig::~Rig() {
  // Uninstalled before the members are destroyed, so that no pointer to the dead machine stays
  // behind.
  pc::InstallPc(nullptr);
  norvile::ForgetRememberedBuffer();
  std::error_code ec;
  // Entries cannot be removed from a folder without write permission, so the owner's rights come
  // back first. Errors go to ec because a destructor must not throw.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(root_, ec);
}

// Zero cells at the end are cut like blanks, so a row never written gives an empty string.
std::string Rig::Row(int row) const {
  std::string s = machine_->RowText(row);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string Rig::Screen() const {
  std::string s;
  for (int r = 0; r < machine_->Rows(); ++r) s += Row(r) + "\n";
  return s;
}

void Rig::WriteFile(const std::string& name, const std::string& bytes) const {
  // The stream is a temporary: the file is closed by the end of this statement and can be read at
  // once.
  std::ofstream(WorkPath(name), std::ios::binary) << bytes;
}

std::string Rig::ReadFile(const std::string& name) const {
  // A file that cannot be opened reads as empty; Exists tells the two apart.
  std::ifstream in(WorkPath(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Rig::Exists(const std::string& name) const { return std::filesystem::exists(WorkPath(name)); }

int Rig::RunProgram(const std::vector<std::string>& args, const norvile::RunStart& start) {
  std::vector<std::string> argv = {"norvile"};
  argv.insert(argv.end(), args.begin(), args.end());
  try {
    return norvile::RunProgram(argv, start);
  } catch (pc::ProgramEnd& end) {
    // An end thrown from deep inside the program gives its code just as a normal return does.
    return end.code;
  } catch (pc::ScriptEnd&) {
    return -1;
  } catch (pc::Hangup&) {
    return 255;  // as the program's main does once the terminal is restored
  }
}

}  // namespace rig
