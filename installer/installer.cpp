/*
 * Runs the installation program's command line: it lists the bindings stored in an editor program,
 * or changes one binding or the word delimiters. RunInstaller reads the program, decodes its area
 * and lets the verb edit the decoded copy. A changed binding must pass CheckChange, which compares
 * the bindings before and after it. Only then is the area encoded and put into a copy of the
 * program, and replacing the file is the last step, after the checks. The return value is 0 on
 * success and 1 on failure.
 */
#include "installer/installer.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "editor/engine/default_keys.h"
#include "installer/area_image.h"
#include "installer/command_names.h"
#include "installer/key_names.h"
#include "installer/program_extent.h"
#include "installer/program_file.h"
#include "installer/reachability.h"

namespace norvile::install {
namespace {

constexpr std::string_view kUsage =
    "usage: norvile-install PROGRAM                                  list the key bindings\n"
    "       norvile-install PROGRAM bind COMMAND primary|secondary KEYS\n"
    "       norvile-install PROGRAM unbind COMMAND primary|secondary\n"
    "       norvile-install PROGRAM delimiters TEXT\n"
    "       norvile-install --help | --version\n"
    "COMMAND is a command's number or short name; KEYS are at most three keys, as\n"
    "the list writes them (^K^L, F7, Alt-X, ^K F7, Ctrl-Left, ...).\n"
    "Everything else: man norvile-install\n";

std::string CommandText(int command) {
  return "command " + std::to_string(command) + " (" + std::string(kCommandNames[command]) + ")";
}

std::optional<int> ParseCommand(std::string_view text) {
  // Only one or two digits count as a number, which also keeps stoi in range: "07" is 7, and "63"
  // is refused without being tried as a name. Other text, even "100", is compared with the short
  // names.
  if (!text.empty() && text.size() <= 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
      std::isdigit(static_cast<unsigned char>(text.back()))) {
    const int n = std::stoi(std::string(text));
    if (n < kCommandCount) return n;
    return std::nullopt;
  }
  for (int i = 0; i < kCommandCount; ++i) {
    if (SameLetters(text, kCommandNames[i])) return i;
  }
  return std::nullopt;
}

// A slot cannot simply be empty, since a zero length ends the stored table; a lone placeholder key
// stands for no binding instead.
bool IsPlaceholder(const KeySequence& keys) { return keys.size() == 1 && keys[0] == kPlaceholderKey; }

// The exit key at a position of the host's table.
KeySequence ExitKey(int index) {
  // Each key is stored behind its length, so a step skips the length byte and the key: one of two
  // bytes moves p by three. index must lie within the table.
  const uint8_t* p = kHostExitKeys.data();
  for (int i = 0; i < index; ++i) p += 1 + *p;
  return KeySequence(p + 1, p + 1 + *p);
}

std::string EntryText(const KeyBindings& keys, Entry e) {
  // For an exit key, index is a position in the host's table and not a command number, so this
  // case must come first.
  if (e.table == Entry::kExit) return "the editor's exit key " + SequenceText(ExitKey(e.index));
  const char* table = e.table == Entry::kSecondary ? "secondary" : "primary";
  const KeySequence& seq = SequenceOf(keys, e);
  if (IsPlaceholder(seq)) return std::string("the ") + table + " placeholder (FFh) of " + CommandText(e.index);
  return "the " + std::string(table) + " key " + SequenceText(seq) + " of " + CommandText(e.index);
}

// Why typing an entry's keys does not run its command.
std::string WhyNot(const KeyBindings& keys, const Reach& r) {
  switch (r.kind) {
    case Reach::kText: return "its first key is an ordinary character, which the editor types into the text";
    case Reach::kTooLong: return "it is longer than three keys";
    case Reach::kUnmatchable:
      return "a letter after a control key is typed as that letter's control key, so no typed keys match it";
    case Reach::kNothing: return "no typed keys match it";
    case Reach::kRuns: return EntryText(keys, r.by) + " is matched first";
    case Reach::kEndsEarly: return EntryText(keys, r.by) + " is matched before its last key";
    case Reach::kWaits: return EntryText(keys, r.by) + " begins with these keys, so the editor waits for more";
  }
  return {};
}

// List fills its cells in this order, which must match its heading: primary, then secondary.
constexpr std::array<Entry::Table, 2> kTables = {Entry::kPrimary, Entry::kSecondary};

// A change of one entry is refused when its keys could never be reached,
// or when it would stop a binding that works now from being reached.
bool CheckChange(const KeyBindings& before, const KeyBindings& after, Entry changed, std::string& error) {
  const KeySequence& keys = SequenceOf(after, changed);
  if (!IsPlaceholder(keys)) {
    Reach r{};
    if (!Works(after, changed, &r)) {
      error = SequenceText(keys) + " for " + CommandText(changed.index) +
              " could never be reached: " + WhyNot(after, r);
      return false;
    }
  }
  // Unbinding is checked here too, since the placeholder is itself a key that may be matched
  // first.
  std::string hidden;
  for (Entry::Table table : kTables) {
    for (int i = 0; i < kCommandCount; ++i) {
      const Entry e{table, i};
      if (e == changed || IsPlaceholder(SequenceOf(before, e))) continue;
      // Only an entry that worked before and no longer does counts against the change; one already
      // out of reach does not block it. If ^K^L worked and a new ^K ends the match early, ^K^L is
      // listed here.
      if (Works(before, e) && !Works(after, e)) hidden += "\n  " + EntryText(before, e);
    }
  }
  if (!hidden.empty()) {
    error = (IsPlaceholder(keys) ? std::string("the placeholder") : SequenceText(keys)) + " for " +
            CommandText(changed.index) + " would be matched first, so these could never be reached:" + hidden;
    return false;
  }
  return true;
}

// Uses the escapes that ParseDelimiters reads, so the text between the quotes can be given back as
// an argument: a TAB and 01h come out as \t\x01.
std::string ShownDelimiters(std::string_view list) {
  std::string s = "\"";
  for (char c : list) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      s += '\\';
      s += c;
    } else if (c == '\t') {
      s += "\\t";
    } else if (b == 0) {
      s += "\\0";
    } else if (b < 0x20 || b >= 0x7F) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      s += "\\x";
      s += kDigits[b >> 4];
      s += kDigits[b & 15];
    } else {
      s += c;
    }
  }
  return s + "\"";
}

// The delimiter text of the command line: characters as they stand, with
// \t (TAB), \0 (00h), \\, \" and \xHH.
bool ParseDelimiters(std::string_view text, std::string& list, std::string& error) {
  list.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      list += text[i];
      continue;
    }
    // A backslash at the very end gives a NUL here, which matches no escape and so ends in the
    // error.
    const char c = i + 1 < text.size() ? text[++i] : '\0';
    if (c == 't') {
      list += '\t';
    } else if (c == '0') {
      list += '\0';
    } else if (c == '\\' || c == '"') {
      list += c;
    } else if (c == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // i stands on the x with the digits after it: \x1B adds the byte 27. i then moves to the
      // last digit, and the loop steps past it.
      list += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      error = "unknown escape in the delimiters: write \\t, \\0, \\\\, \\\" or \\xHH";
      return false;
    }
  }
  return true;
}

// A column of the list, with at least one blank after a long cell.
std::string Pad(std::string s, size_t width, bool right = false) {
  // A right-aligned cell gets its blanks in front and none after it: 7 in width 3 becomes two
  // blanks and the 7. A left-aligned cell of 13 characters in width 13 grows to 14, to stand apart
  // from the next.
  if (s.size() < width) s.insert(right ? 0 : s.size(), width - s.size(), ' ');
  if (!right && !s.empty() && s.back() != ' ') s += ' ';
  return s;
}

// A command's default key, which the editor takes while no binding of
// the area matches it, not even as the start of a longer one.
std::string DefaultKeyText(const KeyBindings& keys, int command) {
  std::string text;
  for (const shipped::DefaultKey& d : shipped::kDefaultKeys) {
    if (d.command != command) continue;
    const KeySequence seq(d.keys.b, d.keys.b + d.keys.n);
    if (Follow(keys, seq).kind == Reach::kNothing) text += (text.empty() ? "    default " : ", ") + SequenceText(seq);
  }
  return text;
}

void List(const AreaContents& area, const std::string& path, std::ostream& out) {
  out << "Key bindings in " << path << "\n";
  out << " No  Command           Primary      Secondary\n";
  for (int i = 0; i < kCommandCount; ++i) {
    std::string cells[2];
    for (int t = 0; t < 2; ++t) {
      const Entry e{kTables[t], i};
      const KeySequence& keys = SequenceOf(area.keys, e);
      cells[t] = SequenceText(keys);
      Reach r{};
      if (!IsPlaceholder(keys) && !Works(area.keys, e, &r))
        cells[t] += " (never reached: " + WhyNot(area.keys, r) + ")";
    }
    out << Pad(std::to_string(i), 3, true) << "  " << Pad(std::string(kCommandNames[i]), 18) << Pad(cells[0], 13)
        << cells[1] << DefaultKeyText(area.keys, i) << "\n";
  }
  out << "Word delimiters: " << ShownDelimiters(DelimiterList(area)) << "\n";
  out << "Blanks for indentation (from the 24th delimiter on): " << ShownDelimiters(BlankList(area)) << "\n";
}

// Returns the exit status, so that a caller can report and leave in one statement. err must
// outlive it.
struct Failure {
  std::ostream& err;
  int operator()(const std::string& message) const {
    err << "norvile-install: " << message << "\n";
    return 1;
  }
};

}  // namespace

int RunInstaller(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Failure fail{err};
  // In these exact forms only, as the editor's: a program file of such a
  // name is ./--help.
  if (!args.empty() && (args[0] == "--help" || args[0] == "--version")) {
    out << (args[0] == "--help" ? std::string(kUsage) : "norvile-install " NORVILE_VERSION "\n");
    return 0;
  }
  if (args.empty()) {
    err << kUsage;
    return 1;
  }
  const std::string& path = args[0];
  std::string error;
  ProgramFile file;
  size_t at = 0;
  // Each step needs the one before it, and || stops at the first that fails, so error holds the
  // message of that step.
  if (!file.Open(path, error) || !IsWhole(file.bytes(), error) || !FindArea(file.bytes(), at, error)) {
    return fail(path + ": " + error);
  }
  const std::string& program = file.bytes();
  std::string area_bytes = program.substr(at, kAreaSize);
  AreaContents area;
  if (!ReadArea(area_bytes, area, error)) return fail(path + ": " + error);
  if (args.size() == 1) {
    List(area, path, out);
    return 0;
  }

  const std::string& verb = args[1];
  const AreaContents before = area;
  std::string done;
  // KEYS may come as several arguments, so bind takes five or more: ^K F7 without quotes makes
  // six. unbind takes exactly four, which leaves text empty and the placeholder in keys.
  if ((verb == "bind" && args.size() >= 5) || (verb == "unbind" && args.size() == 4)) {
    const std::optional<int> command = ParseCommand(args[2]);
    if (!command) {
      return fail("no command \"" + args[2] + "\": give its number (0 to 62) or its short name, as the list shows");
    }
    Entry::Table table;
    if (SameLetters(args[3], "primary")) {
      table = Entry::kPrimary;
    } else if (SameLetters(args[3], "secondary")) {
      table = Entry::kSecondary;
    } else {
      return fail("\"" + args[3] + "\": say primary or secondary");
    }
    KeySequence keys{kPlaceholderKey};
    std::string text;
    for (size_t i = 4; i < args.size(); ++i) text += (i > 4 ? " " : "") + args[i];
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
    // Binding kNoKey does the same as unbind: keys stays the placeholder.
    if (verb == "bind" && !SameLetters(text, kNoKey)) {
      if (!ParseSequence(text, keys, error)) return fail(error);
      // The limit counts bytes, not keys: ^K F7 takes three and fits, F7 F7 takes four and does
      // not.
      if (keys.size() > static_cast<size_t>(kMaxSequence)) {
        return fail(SequenceText(keys) + " is " + std::to_string(keys.size()) +
                    " key bytes; a binding holds at most three (an extended key such as F7 takes two)");
      }
      if (keys.back() == 0x00) return fail("<00> begins an extended key and needs its scan code after it");
    }
    const Entry entry{table, *command};
    KeySequence& slot = table == Entry::kPrimary ? area.keys.primary[*command] : area.keys.secondary[*command];
    // Must be read before the slot is overwritten. slot refers into area, so the assignment makes
    // area.keys the new state that CheckChange compares with before.
    const std::string was = SequenceText(slot);
    slot = keys;
    if (!CheckChange(before.keys, area.keys, entry, error)) return fail("refused: " + error);
    const std::string which = table == Entry::kPrimary ? "primary" : "secondary";
    done = CommandText(*command) + ": " +
           (IsPlaceholder(keys) ? "no " + which + " key" : which + " key " + SequenceText(keys)) + " (was " + was +
           ")\n";
    // The placeholder is left out because FFh also lies above 80h.
    if (!IsPlaceholder(keys) && keys[0] >= 0x80) {
      done += "note: the character " + SequenceText({keys[0]}) +
              " (from 80h up) now begins this binding, so it can no longer be typed into a text\n";
    }
  } else if (verb == "delimiters" && args.size() == 3) {
    std::string list;
    if (!ParseDelimiters(args[2], list, error) || !SetDelimiters(area, list, error)) return fail(error);
    done = "word delimiters: " + ShownDelimiters(DelimiterList(area)) + " (were " +
           ShownDelimiters(DelimiterList(before)) + ")\n";
    // The length is given because the literal alone would end at its 00h. Any other blanks bring
    // the note, even none at all, as after a list of 10 delimiters.
    if (BlankList(area) != std::string(" \0", 2)) {
      done += "note: the editor takes the blanks for indentation from the 24th delimiter on; they are now " +
              ShownDelimiters(BlankList(area)) + " (shipped: \" \\0\")\n";
    }
  } else {
    err << kUsage;
    return 1;
  }

  // Starting from the old bytes carries over what WriteArea does not write. The comparison then
  // tells whether anything changed: setting a key that is already there leaves the file alone.
  std::string new_area = area_bytes;
  if (!WriteArea(area, new_area, error)) return fail("refused: " + error);
  if (new_area == area_bytes) {
    out << "nothing to change in " << path << "\n";
    return 0;
  }
  std::string changed = program;
  // The new area is as long as the old one, so the rest of the program keeps its offsets.
  changed.replace(at, kAreaSize, new_area);
  std::string backup;
  if (!file.Replace(changed, backup, error)) return fail(path + ": " + error);
  out << done << "the old program is kept as " << backup << "\n";
  return 0;
}

}  // namespace norvile::install
