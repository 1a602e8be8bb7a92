#include "shell/driver.h"

#include <cstdint>
#include <string>

#include "editor/interface/edited_file.h"
#include "editor/interface/operations.h"
#include "editor/interface/rescue.h"
#include "editor/interface/setup.h"
#include "editor/interface/text_file.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "shell/clock.h"
#include "shell/screens.h"

namespace norvile {
namespace {

// The keys that end an edit-loop run, by exit code: F1, Esc, Alt-X, ^K^X
// and Ctrl-Enter (^J).
constexpr uint8_t ExitKeys[] = {
    2, 0x00, 0x3B,  // 0 F1: help
    1, 0x1B,        // 1 Esc: ask whether to save
    2, 0x00, 0x2D,  // 2 Alt-X: save and end
    2, 0x0B, 0x18,  // 3 ^K^X: save and end
    1, 0x0A,        // 4 ^J: save and go on
    0,
};
static_assert(sizeof ExitKeys == 14);

enum ExitCode : uint16_t {
  kExitHelp = 0,
  kExitAsk = 1,
  kExitAltX = 2,
  kExitCtrlKX = 3,
  kExitSave = 4,
  kExitEngine = 0xFFFF,  // the engine's own ^K^D
};

constexpr uint16_t kBufferSize = 0xFFE0;
constexpr uint16_t kEditOptions = OptInsert | OptAutoIndent;
constexpr int kExtendedKey = 1000;
// Selects the engine's error attribute in a positioned write.
const std::string kErrorAttr = "\xFF\x04";

// The program-wide state of one run.
HostDescriptor g_desc;
std::string g_error_message;
std::vector<std::string> g_closing_notes;
int g_last_key = 0;
WindowGeometry g_window;

void ReadKeyCode(int& key) {
  key = pc::console::ReadChar();
  if (key == 0 && pc::console::KeyPressed()) key = kExtendedKey + pc::console::ReadChar();
}

void GotoRowCol(ScreenRow row, ScreenCol col) { pc::Pc().SetCursor(row, col); }

// The window's top row, where messages and questions go.
ScreenRow TopRow() { return ScreenRow(g_window.top); }
ScreenCol LeftColumn() { return ScreenCol(g_window.left); }

void ClearLine(ScreenRow row, ScreenCol col) {
  GotoRowCol(row, col);
  pc::console::Write(std::string(kScreenColumns, ' '));
}

char AskYesNo(ScreenRow row, ScreenCol col, const std::string& prompt, const std::string& allowed) {
  WriteAt(row, col, prompt);
  GotoRowCol(row, col + static_cast<int>(prompt.size()) - 1);
  for (;;) {
    ReadKeyCode(g_last_key);
    if (g_last_key >= 'a' && g_last_key <= 'z') g_last_key -= 32;
    if (g_last_key < kExtendedKey && allowed.find(static_cast<char>(g_last_key)) != std::string::npos)
      return static_cast<char>(g_last_key);
  }
}

void ShowMessage() {
  ClearLine(TopRow(), LeftColumn());
  WriteAt(TopRow(), LeftColumn(), kErrorAttr + g_error_message);
  // On the message's last character, also when a long name wrapped it into
  // the next rows (as the PC's cursor address would put it).
  const int last = g_window.left + static_cast<int>(g_error_message.size()) - 1;
  GotoRowCol(TopRow() + last / kScreenColumns, ScreenCol(last % kScreenColumns));
}

// A save that failed while leaving keeps the text: the message is shown,
// a key is awaited and editing goes on.
void ShowSaveFailure() {
  ShowMessage();
  ReadKeyCode(g_last_key);
}

// A one-key question on the window's top row in the error attribute, with
// the clock standing still beside it.
char AskOnTopRow(const std::string& question, const std::string& allowed) {
  ClearLine(TopRow(), LeftColumn());
  if (g_window.top == 0 && g_window.width == kScreenColumns)
    WriteAt(ScreenRow(0), kClockColumn, kErrorAttr + TimeString());
  return AskYesNo(TopRow(), LeftColumn(), kErrorAttr + question, allowed);
}

// Where a failed in-place write left the old contents it could not put
// back is said at the end.
void NoteKeptOld() {
  for (const auto& [file, kept] : pc::Pc().dos().TakeKeptOld())
    g_closing_notes.push_back("the old contents of " + file + " are in " + kept);
}

// Saves the text. A file that another program changed since it was loaded
// or saved is overwritten only when the user says so: false when the
// answer was no, and nothing was written.
bool SaveFile(HostDescriptor& desc, uint16_t& code) {
  SaveText(desc, false, code);
  if (code == 4) {
    const char answer = AskOnTopRow("File changed on disk. Overwrite? (y/n)", "YN\x1B");
    if (answer != '\x1B') pc::console::Write(answer);
    if (answer != 'Y') return false;
    SaveText(desc, false, code, true);
  }
  NoteKeptOld();
  const std::string name = ShownFileName(desc);
  // In Unix text mode the exit code tells whether the text was saved in
  // the end: a save that succeeds takes back an earlier failure.
  if (code == 0 && desc.form.unix_text) g_error_message.clear();
  switch (code) {
    case 1: g_error_message = "Unable to create output file " + name; break;
    case 2: g_error_message = "Error while writing output to " + name; break;
    case 3: g_error_message = "Unable to close output file " + name; break;
    default: break;
  }
  return true;
}

// True when the editor is to be left.
bool AskSaveChanges(HostDescriptor& desc, uint16_t& code) {
  code = 0;
  if (!TextModified(desc)) return true;
  switch (AskOnTopRow("Save Changes? (y/n)", "YN\x1B")) {
    case 'Y':
      pc::console::Write('Y');
      if (!SaveFile(desc, code)) return false;
      if (code != 0) {
        ShowSaveFailure();
        return false;
      }
      return true;
    case 'N': pc::console::Write('N'); return true;
    default: return false;
  }
}

// The text mode takes the display's height, and the window fills it below
// the status line.
void FollowDisplayHeight() {
  pc::Machine& m = pc::Pc();
  if (m.DisplayRows() == m.Rows()) return;
  m.SetRows(m.DisplayRows());
  g_window.bottom = m.Rows() - 1;
  g_desc.d.WinBottom = static_cast<uint8_t>(g_window.bottom);
}

// The idle procedure: the clock, and when the display's height changed
// while the edit loop waits for a command, the new height for the window,
// which the loop takes before the next command.
void Idle(uint16_t changed, uint16_t lock_bits) {
  ClockTick(changed, lock_bits);
  pc::Machine& m = pc::Pc();
  if (m.DisplayRows() != m.Rows() && m.KeyBufferEmpty() && AwaitingCommand(g_desc)) {
    FollowDisplayHeight();
    SetWindowBottomBetweenCommands(g_desc, g_window.bottom);
  }
}

bool SetUpEditor(HostDescriptor& desc, int top, int left, int bottom, int right) {
  if (InitEditor(desc, kBufferSize, static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom),
                 static_cast<uint8_t>(right), kEditOptions, "", ExitKeys, Idle) != 0) {
    g_error_message = "Insufficient heap space for text buffer";
    return false;
  }
  return true;
}

bool CheckNewFile(const std::string& name, const std::string& shown) {
  pc::DosVolume& dos = pc::Pc().dos();
  uint16_t handle;
  if (!name.empty() && dos.CreateNew(name, handle) == pc::kDosOk) {
    dos.Close(handle);
    // The file comes into being only when the text is saved.
    dos.Delete(name);
    return true;
  }
  g_error_message = "Illegal path or filename " + shown;
  return false;
}

bool LoadFile(HostDescriptor& desc, const std::string& typed, const RunStart& start) {
  // A name that completion would cut at a blank or stop character names
  // some other file: it is refused rather than edited.
  if (!start.unix_text && !FullFileNameRanToEnd(typed)) {
    g_error_message = "Illegal path or filename " + typed;
    return false;
  }
  uint16_t code;
  desc.form = TextForm{start.unix_text, start.new_file_utf8, start.unix_text};
  // Unix text mode starts with Tab typing a TAB byte.
  if (start.unix_text) desc.d.EditOptions |= OptFixedTabs;
  LoadText(desc, typed, code);
  const std::string name = ShownFileName(desc);
  if (code == 0) return true;
  if (code == 1) return CheckNewFile(FileAccessName(desc), name);
  g_error_message = code == 3 ? "Too many different characters to edit in " + name : "Insufficient text buffer size";
  return false;
}

void EditFile() {
  for (bool done = false; !done;) {
    FollowDisplayHeight();
    const uint16_t exit_code = RunEditor(g_desc, "");
    uint16_t save_code = 0;
    switch (exit_code) {
      case kExitHelp: ShowHelp(); break;
      case kExitSave:
      case kExitAltX:
      case kExitCtrlKX:
        if (!SaveFile(g_desc, save_code)) break;
        if (save_code != 0)
          ShowSaveFailure();
        else
          done = exit_code != kExitSave;
        break;
      case kExitAsk:
      case kExitEngine: done = AskSaveChanges(g_desc, save_code); break;
      default: break;
    }
  }
  if (!g_error_message.empty()) ShowMessage();
}

int FinishRun() {
  NoteKeptOld();  // a block written over a file, too
  const int last_row = pc::Pc().Rows() - 1;
  GotoRowCol(ScreenRow(last_row), ScreenCol(0));
  pc::console::ClearToEndOfRow();
  GotoRowCol(ScreenRow(last_row - 1), ScreenCol(0));
  if (g_desc.form.unix_text) return TextModified(g_desc) ? 1 : 0;
  return g_error_message.empty() ? 0 : 1;
}

}  // namespace

WindowGeometry& Window() { return g_window; }

const std::vector<std::string>& ClosingNotes() { return g_closing_notes; }

int RunProgram(const std::vector<std::string>& argv, const RunStart& start) {
  pc::console::Startup();
  ScreenBufferStartup();
  g_error_message.clear();
  g_closing_notes.clear();
  g_last_key = 0;
  ClockCounter = 0;
  g_window = WindowGeometry{};
  g_desc = HostDescriptor{};
  pc::Pc().WhenIdle(nullptr);
  if (argv.size() < 2) {
    ShowTitleScreen();
    GotoRowCol(ScreenRow(8), ScreenCol(0));
    return 0;
  }
  // The window fills the screen below the status line.
  g_window = WindowGeometry{0, 0, pc::Pc().Rows() - 1, kLastColumn, kScreenColumns};
  if (SetUpEditor(g_desc, g_window.top, g_window.left, g_window.bottom, g_window.right) &&
      LoadFile(g_desc, argv[1], start)) {
    ResetEditor(g_desc);
    StartAtLine(g_desc, start.line);
    // The text changes only through keys: the rescue's folder and names
    // are found once the first picture is out.
    pc::Pc().WhenIdle([] { PrepareFaultRescue(g_desc); });
  }
  if (g_error_message.empty()) {
    try {
      EditFile();
    } catch (const pc::Hangup&) {
      // The terminal went away or the program was told to end: a changed
      // text goes to the rescue file before the program ends.
      const RescueResult rescue = RescueChangedText(g_desc);
      NoteKeptOld();
      if (!rescue.written_to.empty())
        g_closing_notes.push_back("the changed text was written to " + rescue.written_to);
      else if (rescue.needed)
        g_closing_notes.push_back("no rescue file could be written: the changed text is lost");
      throw;
    }
    const int code = FinishRun();
    // Unix text mode edits on the alternate screen, which goes at the end:
    // its last message goes to the caller as well.
    if (start.unix_text && !g_error_message.empty()) g_closing_notes.push_back(g_error_message);
    return code;
  }
  pc::console::Write(g_error_message);
  pc::console::WriteLineEnd();
  if (start.unix_text) g_closing_notes.push_back(g_error_message);
  return 1;
}

}  // namespace norvile
