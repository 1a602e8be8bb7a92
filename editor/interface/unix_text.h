// Unix text: lines ended by LF (or CR LF), no ^Z, usually UTF-8. In the
// text buffer every line ends in CR LF and every character of the file is
// one byte (platform/text_chars.h), so that the editor's lines hold it;
// the save gives back the file's own bytes for every byte not edited.
#pragma once

#include <string>
#include <string_view>

namespace norvile {

// How the edited file is written back; all false is the memo format.
struct TextForm {
  bool unix_text;        // Unix text mode: the file's bytes are kept as they came
  bool utf8;             // the file's characters are UTF-8 (else its bytes are kept raw)
  bool no_ctrl_z;        // no ^Z after the text
  bool lf_lines;         // LF ends a line in the file, CR LF in the buffer; else
                         // the buffer holds the file's line ends as they are
  bool last_line_ended;  // the file was empty or ended with a line end
};

// Loads the bytes of a file in Unix text mode into text, builds the table
// of the text's characters (pc::EditedText()) and sets form.utf8 and
// form.lf_lines. Most lines ending in LF make LF the line end (a CR then
// stands for itself in a byte of its own); most ending in CR LF keep the
// line ends as they are. False when the file holds more different
// characters that need a byte of their own than there are free bytes.
bool UnixTextToBuffer(std::string_view file, TextForm& form, std::string& text);

// The bytes of the file for a buffer text loaded by UnixTextToBuffer; a
// line typed after the file's last line end gets one too.
std::string BufferToUnixText(std::string_view text, const TextForm& form);

}  // namespace norvile
