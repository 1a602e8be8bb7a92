// The engine's DOS and keyboard services.
#pragma once

#include <cstdint>
#include <string>

#include "editor/engine/engine.h"

namespace norvile {

// Keyboard, reached through the routine slots.
bool KeyboardAvailable(Engine& e);  // calls IdleFunc every time
// Waits; an extended key is 00h, scan code. May abandon the command: while
// the edit loop awaits a command's first key, a new window height does.
uint8_t KeyboardRead(Engine& e);

// File services: true on success.
bool FileOpenRead(const char* name, uint16_t& handle);
// The same; on failure, missing tells whether no file of that name exists
// (rather than one that cannot be opened).
bool FileOpenRead(const char* name, uint16_t& handle, bool& missing);
bool FileCreate(const char* name, uint16_t& handle);
bool FileRead(uint16_t handle, uint16_t count, uint8_t* buf, uint16_t& done);
// Writes and closes whether or not the write succeeded.
bool FileWriteClose(uint16_t handle, uint16_t count, const uint8_t* buf, uint16_t& done);
void FileClose(uint16_t handle);
void FileDelete(const char* name);
void PrintChar(uint8_t c);
// Ends a print job: the bytes printed since the last one go out together.
void PrintDone();

// Full path of a typed name into out (at most out_size bytes with the
// terminator). Gives whether the name ran to its end (false: it stopped at
// a blank or a stop character, or the path did not fit).
bool FullPath(const char* name, char* out, size_t out_size);
// The same, then the default extension when the name ran to its end and
// its last part has no dot.
bool FullPathWithDefaultExt(const char* default_ext, const char* name, char* out, size_t out_size);

// n units of the replace question's wait.
void Delay(Engine& e, uint16_t units);

}  // namespace norvile
