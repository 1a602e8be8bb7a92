// Unix text: lines ended by a bare LF, no ^Z, usually UTF-8. In the text
// buffer it is held as a memo (CR LF line ends, code page 437 bytes), and
// it goes back to the file in the form it came in.
#pragma once

#include <string>
#include <string_view>

namespace norvile {

// How the edited file is written back; all false is the memo format.
struct TextForm {
  bool unix_text;  // LF line ends in the file, CR LF in the buffer
  bool utf8;       // the file's characters are UTF-8, the buffer's code page 437
  bool no_ctrl_z;  // a memo file that had no ^Z after its text gets none
};

// Whether the bytes are Unix text: they hold no CR LF anywhere.
bool IsUnixText(std::string_view file);

// The buffer text for the bytes of a Unix text file. Valid UTF-8 whose
// characters code page 437 holds becomes those bytes (utf8 is then set);
// anything else is taken byte for byte.
std::string UnixTextToBuffer(std::string_view file, bool& utf8);

// The bytes of the file for a buffer text: LF line ends, a line end after
// a last line that has none (an empty text stays empty), and UTF-8 for
// the bytes from 80h when utf8 is set.
std::string BufferToUnixText(std::string_view text, bool utf8);

}  // namespace norvile
