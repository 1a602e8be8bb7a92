// Key sequences in readable form (^K^B, F7, Alt-X, Ctrl-Left, ...) and
// back, through one table of key names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvile::install {

// The bytes of one KeySequenceTable entry.
using KeySequence = std::vector<uint8_t>;

// A key and its name. An extended key is 00h and its scan code (byte is
// 00h); any other key is the one byte. Where a key has several names the
// first one is the one shown.
struct KeyName {
  std::string_view name;
  uint8_t byte;
  uint8_t scan;
};

// clang-format off
constexpr auto kKeyNames = std::to_array<KeyName>({
    {"^A", 0x01, 0}, {"^B", 0x02, 0}, {"^C", 0x03, 0}, {"^D", 0x04, 0}, {"^E", 0x05, 0},
    {"^F", 0x06, 0}, {"^G", 0x07, 0}, {"^H", 0x08, 0}, {"^I", 0x09, 0}, {"^J", 0x0A, 0},
    {"^K", 0x0B, 0}, {"^L", 0x0C, 0}, {"^M", 0x0D, 0}, {"^N", 0x0E, 0}, {"^O", 0x0F, 0},
    {"^P", 0x10, 0}, {"^Q", 0x11, 0}, {"^R", 0x12, 0}, {"^S", 0x13, 0}, {"^T", 0x14, 0},
    {"^U", 0x15, 0}, {"^V", 0x16, 0}, {"^W", 0x17, 0}, {"^X", 0x18, 0}, {"^Y", 0x19, 0},
    {"^Z", 0x1A, 0}, {"Esc", 0x1B, 0}, {"^\\", 0x1C, 0}, {"^]", 0x1D, 0}, {"^^", 0x1E, 0},
    {"^_", 0x1F, 0}, {"Space", 0x20, 0}, {"DEL", 0x7F, 0},
    {"Backspace", 0x08, 0}, {"Tab", 0x09, 0}, {"Ctrl-Enter", 0x0A, 0}, {"Enter", 0x0D, 0},
    {"^[", 0x1B, 0}, {"Ctrl-Backspace", 0x7F, 0},

    {"F1", 0, 0x3B}, {"F2", 0, 0x3C}, {"F3", 0, 0x3D}, {"F4", 0, 0x3E}, {"F5", 0, 0x3F},
    {"F6", 0, 0x40}, {"F7", 0, 0x41}, {"F8", 0, 0x42}, {"F9", 0, 0x43}, {"F10", 0, 0x44},
    {"Shift-F1", 0, 0x54}, {"Shift-F2", 0, 0x55}, {"Shift-F3", 0, 0x56}, {"Shift-F4", 0, 0x57},
    {"Shift-F5", 0, 0x58}, {"Shift-F6", 0, 0x59}, {"Shift-F7", 0, 0x5A}, {"Shift-F8", 0, 0x5B},
    {"Shift-F9", 0, 0x5C}, {"Shift-F10", 0, 0x5D},
    {"Ctrl-F1", 0, 0x5E}, {"Ctrl-F2", 0, 0x5F}, {"Ctrl-F3", 0, 0x60}, {"Ctrl-F4", 0, 0x61},
    {"Ctrl-F5", 0, 0x62}, {"Ctrl-F6", 0, 0x63}, {"Ctrl-F7", 0, 0x64}, {"Ctrl-F8", 0, 0x65},
    {"Ctrl-F9", 0, 0x66}, {"Ctrl-F10", 0, 0x67},
    {"Alt-F1", 0, 0x68}, {"Alt-F2", 0, 0x69}, {"Alt-F3", 0, 0x6A}, {"Alt-F4", 0, 0x6B},
    {"Alt-F5", 0, 0x6C}, {"Alt-F6", 0, 0x6D}, {"Alt-F7", 0, 0x6E}, {"Alt-F8", 0, 0x6F},
    {"Alt-F9", 0, 0x70}, {"Alt-F10", 0, 0x71},
    {"Home", 0, 0x47}, {"Up", 0, 0x48}, {"PgUp", 0, 0x49}, {"Left", 0, 0x4B}, {"Right", 0, 0x4D},
    {"End", 0, 0x4F}, {"Down", 0, 0x50}, {"PgDn", 0, 0x51}, {"Ins", 0, 0x52}, {"Del", 0, 0x53},
    {"Ctrl-Left", 0, 0x73}, {"Ctrl-Right", 0, 0x74}, {"Ctrl-End", 0, 0x75}, {"Ctrl-PgDn", 0, 0x76},
    {"Ctrl-Home", 0, 0x77}, {"Ctrl-PgUp", 0, 0x84}, {"Ctrl-Space", 0, 0x03}, {"Shift-Tab", 0, 0x0F},
    {"Alt-Q", 0, 0x10}, {"Alt-W", 0, 0x11}, {"Alt-E", 0, 0x12}, {"Alt-R", 0, 0x13}, {"Alt-T", 0, 0x14},
    {"Alt-Y", 0, 0x15}, {"Alt-U", 0, 0x16}, {"Alt-I", 0, 0x17}, {"Alt-O", 0, 0x18}, {"Alt-P", 0, 0x19},
    {"Alt-A", 0, 0x1E}, {"Alt-S", 0, 0x1F}, {"Alt-D", 0, 0x20}, {"Alt-F", 0, 0x21}, {"Alt-G", 0, 0x22},
    {"Alt-H", 0, 0x23}, {"Alt-J", 0, 0x24}, {"Alt-K", 0, 0x25}, {"Alt-L", 0, 0x26},
    {"Alt-Z", 0, 0x2C}, {"Alt-X", 0, 0x2D}, {"Alt-C", 0, 0x2E}, {"Alt-V", 0, 0x2F}, {"Alt-B", 0, 0x30},
    {"Alt-N", 0, 0x31}, {"Alt-M", 0, 0x32},
    {"Alt-1", 0, 0x78}, {"Alt-2", 0, 0x79}, {"Alt-3", 0, 0x7A}, {"Alt-4", 0, 0x7B}, {"Alt-5", 0, 0x7C},
    {"Alt-6", 0, 0x7D}, {"Alt-7", 0, 0x7E}, {"Alt-8", 0, 0x7F}, {"Alt-9", 0, 0x80}, {"Alt-0", 0, 0x81},
});
// clang-format on

// The word for a command without a key (the placeholder entry).
constexpr std::string_view kNoKey = "none";

// The readable form of an entry: "none" for the placeholder, keys joined
// as ^K^B or ^K F7. Bytes without a name show as <HH>.
std::string SequenceText(const KeySequence& keys);

// Reads a key sequence written as SequenceText writes it; keys may also
// be separated by blanks, and names are found in any case where that is
// not ambiguous (Del and DEL are two keys). A letter after a key other
// than an extended key's 00h is stored as its control code, as the editor
// folds it when it is typed (^Kb is ^K^B). Gives false and a message when
// the text names no keys or a key it does not know.
bool ParseSequence(std::string_view text, KeySequence& keys, std::string& error);

// Whether two names are the same but for the case of their letters.
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace norvile::install
