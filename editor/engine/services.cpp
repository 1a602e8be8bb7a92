/*
 * Gives the engine its keyboard, file, printer and path services on top of the machine layer.
 * KeyboardRead hands out an extended key in two calls, with PendingScan holding the scan code in
 * between; FFh there means none. The file services reduce DOS error codes to true or false.
 * FullPath joins drive, current directory and typed name, and FullPathWithDefaultExt extends its
 * result.
 */
#include "editor/engine/services.h"

#include <cstring>
#include <string>

#include "platform/machine.h"

namespace norvile {

bool KeyboardAvailable(Engine& e) {
  pc::Machine& m = pc::Pc();
  // Keeps the Scroll Lock, Num Lock and Caps Lock bits. VideoSetup starts LastLockBits at FFh,
  // which no masked value equals, so the first poll reports a change.
  uint8_t lock = m.ShiftState() & 0x70;
  uint16_t changed = 0;
  if (lock != e.LastLockBits) {
    e.LastLockBits = lock;
    changed = 1;
  }
  if (e.d.IdleFunc) e.d.IdleFunc(changed, lock);
  if (e.PendingScan != 0xFF) return true;
  return m.KeyWaiting();
}

uint8_t KeyboardRead(Engine& e) {
  pc::Machine& m = pc::Pc();
  // Polling serves the idle function; without one, the wait is left to ReadKey.
  if (e.d.IdleFunc)
    while (!KeyboardAvailable(e)) {
      // A new window height is taken before the next command: the wait
      // for it starts again, with nothing of the edit changed.
      if (e.AwaitingCommand && e.NewWinBottom) {
        e.AwaitingCommand = false;
        throw AbandonCommand{};
      }
      m.WaitForInput();
    }
  e.KeyPasted = false;
  if (e.PendingScan != 0xFF) {
    uint8_t scan = e.PendingScan;
    e.PendingScan = 0xFF;
    return scan;
  }
  uint16_t key = m.ReadKey();
  e.KeyPasted = m.LastKeyPasted();
  // The low byte is the character, the high byte the scan code. Up, 4800h, returns 00h now and 48h
  // on the next call.
  uint8_t ch = static_cast<uint8_t>(key), scan = static_cast<uint8_t>(key >> 8);
  if (ch != 0) return ch;
  if (scan != 0) {
    e.PendingScan = scan;
    return 0x00;
  }
  return 0x03;  // Ctrl-Break
}

bool FileOpenRead(const char* name, uint16_t& handle) { return pc::Pc().dos().Open(name, 0, handle) == 0; }

bool FileOpenRead(const char* name, uint16_t& handle, bool& missing) {
  const uint16_t err = pc::Pc().dos().Open(name, 0, handle);
  missing = err == pc::kDosFileNotFound || err == pc::kDosPathNotFound;
  return err == 0;
}

bool FileCreate(const char* name, uint16_t& handle) { return pc::Pc().dos().Create(name, handle) == 0; }

bool FileRead(uint16_t handle, uint16_t count, uint8_t* buf, uint16_t& done) {
  return pc::Pc().dos().Read(handle, buf, count, done) == 0;
}

bool FileWriteClose(uint16_t handle, uint16_t count, const uint8_t* buf, uint16_t& done) {
  bool ok = pc::Pc().dos().Write(handle, buf, count, done) == 0;
  // A failed close spoils the result too. A write that stored fewer bytes without an error still
  // gives true, so the caller has to compare done with count.
  if (pc::Pc().dos().Close(handle) != 0) ok = false;
  return ok;
}

void FileClose(uint16_t handle) { pc::Pc().dos().Close(handle); }

void FileDelete(const char* name) { pc::Pc().dos().Delete(name); }

void PrintChar(uint8_t c) {
  uint16_t done;
  pc::Pc().dos().Write(pc::kPrinterHandle, &c, 1, done);
}

void PrintDone() { pc::Pc().dos().Close(pc::kPrinterHandle); }

namespace {
bool IsStopChar(uint8_t c) { return c <= 0x20 || std::strchr("\"+,/;<=>[]|", c) != nullptr; }
}  // namespace

bool FullPath(const char* name, char* out, size_t out_size) {
  std::string path;
  const char* rest = name;
  char drive;
  if (name[0] != 0 && name[1] == ':' && static_cast<uint8_t>(name[0]) >= 0x20) {
    drive = name[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
    rest = name + 2;
  } else {
    drive = static_cast<char>('A' + pc::Pc().dos().CurrentDrive());
  }
  path += drive;
  path += ':';
  if (rest[0] != '\\') {
    path += '\\';
    std::string dir;
    // Drives count from 1 here (C is 3), while CurrentDrive counts from 0.
    uint8_t drive_number = static_cast<uint8_t>(drive >= 'A' && drive <= 'Z' ? drive - 'A' + 1 : 0xFF);
    if (pc::Pc().dos().CurrentDirectory(drive_number, dir)) {
      path += dir;
      // On another drive, an unreadable directory leaves the path at that drive's root.
      if (!dir.empty()) path += '\\';
    } else if (drive == 'A' + pc::Pc().dos().CurrentDrive()) {
      // The current directory exists but cannot be read: never fall back
      // to the root.
      return false;
    }
  }
  const char* p = rest;
  while (!IsStopChar(static_cast<uint8_t>(*p))) path += *p++;
  // The terminator or another control character counts as the end; a blank or stop character does
  // not, though the path up to it is still put in out.
  bool ran_to_end = static_cast<uint8_t>(*p) < 0x20;
  if (path.size() + 1 > out_size) {
    if (out_size) out[0] = 0;
    return false;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return ran_to_end;
}

bool FullPathWithDefaultExt(const char* default_ext, const char* name, char* out, size_t out_size) {
  if (!FullPath(name, out, out_size)) return false;
  // Only the last part is searched for a dot, so C:\A.B\FILE still gets the extension. The
  // extension is appended as given and must bring its own dot.
  const char* last = std::strrchr(out, '\\');
  if (default_ext && *default_ext && !std::strchr(last ? last : out, '.')) {
    size_t len = std::strlen(out), ext = std::strlen(default_ext);
    if (len + ext + 1 > out_size) return false;
    std::memcpy(out + len, default_ext, ext + 1);
  }
  return true;
}

void Delay(Engine&, uint16_t units) { pc::Pc().DelayUnits(units); }

}  // namespace norvile
