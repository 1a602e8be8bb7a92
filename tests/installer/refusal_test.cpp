// Everything the installation program refuses: exit code 1, a message
// that says why (and which entry is in the way), and the program untouched.
#include <gtest/gtest.h>

#include "program_copy.h"

namespace {

// One command line that must be refused. The arguments leave out the program's path, which
// ProgramCopy::Run puts in front of them.
struct RefusalCase {
  // Becomes part of the test's name, so GoogleTest needs it unique and free of blanks and
  // punctuation.
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> message;  // parts the message holds
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kRefusals[] = {
    // More than three keys, counting an extended key as two.
    {"FourKeys", {"bind", "1", "primary", "^K^B^C^D"}, {"^K^B^C^D is 4 key bytes", "at most three"}},
    {"TwoExtendedKeys", {"bind", "1", "primary", "F7", "F8"}, {"F7 F8 is 4 key bytes"}},
    {"LoneExtendedPrefix", {"bind", "1", "primary", "^K<00>"}, {"needs its scan code"}},
    // The host's exit keys come first: whole, or as the start of one.
    {"ExitKey",
     {"bind", "line-up", "primary", "Esc"},
     {"Esc for command 5 (line-up) could never be reached", "the editor's exit key Esc is matched first"}},
    {"StartOfAnExitKey",
     {"bind", "line-up", "primary", "^K"},
     {"the editor's exit key ^K^X begins with these keys, so the editor waits for more"}},
    {"ExtendedExitKey", {"bind", "line-up", "secondary", "Alt-X"}, {"exit key Alt-X is matched first"}},
    // An earlier entry, in the same table or the secondary one, comes first.
    {"EarlierEntry",
     {"bind", "line-up", "primary", "^D"},
     {"^D for command 5 (line-up) could never be reached",
      "the primary key ^D of command 2 (char-right) is matched first"}},
    {"SecondaryEntry",
     {"bind", "3", "primary", "Left"},
     {"the secondary key Left of command 1 (char-left) is matched first"}},
    {"EarlierEntryEndsFirst",
     {"bind", "control-char", "primary", "^K^B^C"},
     {"the primary key ^K^B of command 35 (block-begin) is matched before its last key"}},
    {"EarlierLongerEntry",
     {"bind", "control-char", "primary", "^Q"},
     {"the primary key ^Q^S of command 11 (line-begin) begins with these keys"}},
    {"AfterAPlaceholder",
     {"bind", "50", "primary", "<FF>^B"},
     {"the secondary placeholder (FFh) of command 7 (scroll-up) is matched before its last key"}},
    {"OrdinaryCharacter", {"bind", "1", "primary", "x^B"}, {"its first key is an ordinary character"}},
    // A new binding that would hide ones that work now names them all.
    {"HidesLaterBindings",
     {"bind", "char-left", "primary", "^Q"},
     {"^Q for command 1 (char-left) would be matched first, so these could never be reached:",
      "\n  the primary key ^Q^S of command 11 (line-begin)\n", "\n  the primary key ^Q^A of command 60 (replace)\n"}},
    {"HidesAnotherCommandsKey",
     {"bind", "1", "primary", "^K^B"},
     {"would be matched first", "the primary key ^K^B of command 35 (block-begin)"}},
    // Delimiters.
    {"DelimiterA", {"delimiters", "<>A"}, {"\"A\" cannot be a word delimiter"}},
    {"DelimiterAByItsCode", {"delimiters", "<>\\x41"}, {"\"A\" cannot be a word delimiter"}},
    {"ThirtyTwoDelimiters", {"delimiters", "0123456789bcdefghijklmnopqrstuvw"}, {"32 word delimiters", "at most 31"}},
    {"UnknownEscape", {"delimiters", "\\q"}, {"unknown escape"}},
    // Arguments.
    {"UnknownCommand", {"bind", "frobnicate", "primary", "^K^L"}, {"no command \"frobnicate\""}},
    {"CommandOutOfRange", {"bind", "63", "primary", "^K^L"}, {"no command \"63\""}},
    {"UnknownTable", {"bind", "1", "tertiary", "^K^L"}, {"say primary or secondary"}},
    {"UnknownKey", {"bind", "1", "primary", "^K\xC3\xA9"}, {"unknown key"}},
    {"AmbiguousName", {"bind", "1", "primary", "del"}, {"could mean more than one key"}},
    // Words that are no key's name are not taken as their letters, and the
    // message says which form was expected.
    {"AltWithoutItsKey",
     {"bind", "1", "primary", "Alt-"},
     {"\"Alt-\" is not a key: Alt- goes with a letter, a digit or F1 to F10"}},
    {"CtrlWithALetter", {"bind", "1", "primary", "Ctrl-Q"}, {"\"Ctrl-Q\" is not a key: Ctrl- goes with Left"}},
    {"ShiftWithALetter",
     {"bind", "1", "primary", "Shift-A"},
     {"\"Shift-A\" is not a key: Shift- goes with Tab or F1 to F10"}},
    {"NameRunOn", {"bind", "1", "primary", "F11"}, {"\"F11\" is not a key: write a key as the list does"}},
    {"WordAfterAKey", {"bind", "1", "primary", "^K none"}, {"\"none\" is not a key"}},
    {"CaretAtTheEnd",
     {"bind", "1", "primary", "^K^"},
     {"\"^\" is not a key: ^ goes with a letter or one of [ \\ ] ^ _", "<5E>"}},
    {"CaretWithoutAControlKey", {"bind", "1", "primary", "^Q^@"}, {"\"^@\" is not a key"}},
    {"NoVerb", {"frob"}, {"usage: norvile-install PROGRAM"}},
    {"MissingKeys", {"bind", "1", "primary"}, {"usage: norvile-install PROGRAM"}},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ExitsWithOneAndLeavesTheProgram) {
  const RefusalCase& c = GetParam();
  ProgramCopy program;
  const RunResult r = program.Run(c.args);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // Each part is looked for separately, so the wording between the parts and their order stay
  // free.
  for (const std::string& part : c.message) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
  EXPECT_TRUE(program.Bytes() == program.original());
  // A change that goes through leaves a .bak file beside the program; a refusal must not.
  EXPECT_FALSE(std::filesystem::exists(program.path() + ".bak"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, ::testing::ValuesIn(kRefusals), [](const auto& p) { return p.param.name; });

// Programs whose area cannot be found or read.
struct BadProgramCase {
  const char* name;
  // A std::string rather than a C string, because an area holds zero bytes.
  std::string bytes;
  const char* message;
};

void PrintTo(const BadProgramCase& c, std::ostream* os) { *os << c.name; }

// The table is brought to exactly its 300 bytes before it goes in, so the rest of the area keeps
// its offsets.
std::string AreaWithPrimary(const std::string& table) {
  std::string area = ShippedAreaBytes();
  std::string t = table;
  // Zeros fill up a short table, and the first of them reads as its end byte; a longer table would
  // be cut.
  t.resize(norvile::kTableSize, '\0');
  area.replace(norvile::kPrimaryOffset, norvile::kTableSize, t);
  return area;
}

// 62 placeholders and a last entry that fill the primary table's 300 bytes
// to the last byte (its end byte).
std::string FullPrimaryTable() {
  std::string t;
  for (int i = 0; i < 62; ++i) t += "\x01\xFF";
  // Length byte of entry 62: 300 bytes less 124 for the placeholders, 1 for this byte and 1 for
  // the end byte leave 174.
  t += static_cast<char>(174);
  t += std::string(174, '\x05');
  t += '\0';
  return t;
}

const BadProgramCase kBadPrograms[] = {
    {"NoMarker", "just some bytes", "no key-binding installation area in it"},
    {"MarkerTwice", ShippedAreaBytes() + "between" + ShippedAreaBytes(), "marker is in it 2 times"},
    {"AreaCutShort", "head" + ShippedAreaBytes().substr(0, 400), "cut short by the end of the file"},
    {"TableEndsEarly", AreaWithPrimary("\x01\x0D\x01\x13"),
     "the primary key table is damaged: it ends after 2 of its 63 entries"},
    {"TableRunsOver", AreaWithPrimary(std::string(300, '\x05')),
     "the primary key table is damaged: entry 49 runs past its 300 bytes"},
};

class BadProgram : public ::testing::TestWithParam<BadProgramCase> {};

TEST_P(BadProgram, IsRefusedForListingAndChanging) {
  ProgramCopy program;
  // From here on original() no longer matches the file, so the check below compares with the
  // case's own bytes.
  program.Write(GetParam().bytes);
  // No arguments asks for the list. The bind is one that succeeds on the shipped area, so only the
  // damaged program can be the reason for refusing it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"bind", "1", "primary", "^K^L"}}) {
    const RunResult r = program.Run(args);
    EXPECT_EQ(r.code, 1);
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with the program's path.
    EXPECT_EQ(r.err.rfind("norvile-install: " + program.path() + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(program.Bytes(), GetParam().bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadProgram, ::testing::ValuesIn(kBadPrograms),
                         [](const auto& p) { return p.param.name; });

// A built editor cut just behind its installation area still has the
// area whole, but not the rest of the program.
TEST(Refusal, ProgramCutAfterTheArea) {
#ifdef NORVILE_EDITOR_PROGRAM
  ProgramCopy program(NORVILE_EDITOR_PROGRAM);
  const std::string cut =
      program.original().substr(0, program.original().find(norvile::AreaMarker()) + norvile::kAreaSize);
  program.Write(cut);
  const RunResult r = program.Run({"bind", "1", "primary", "^K^L"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(": it is cut short: it holds " + std::to_string(cut.size()) + " bytes of the " +
                       std::to_string(program.original().size()) + " its headers give"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(program.Bytes(), cut);
#else
  GTEST_SKIP() << "the editor program is not built";
#endif
}

TEST(Refusal, TableThatWouldNotFitItsBytes) {
  ProgramCopy program;
  const std::string bytes = "head" + AreaWithPrimary(FullPrimaryTable()) + "tail";
  program.Write(bytes);
  ASSERT_EQ(program.Run({}).code, 0);  // a full table still reads
  const RunResult r = program.Run({"bind", "0", "primary", "^K^L"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the primary key table would take 301 bytes, more than the 300 it has"), std::string::npos)
      << r.err;
  EXPECT_EQ(program.Bytes(), bytes);
}

TEST(Refusal, NoArgumentsShowsTheUsage) {
  // RunInstaller is called directly because ProgramCopy::Run always passes a path.
  std::ostringstream out, err;
  EXPECT_EQ(norvile::install::RunInstaller({}, out, err), 1);
  EXPECT_NE(err.str().find("usage: norvile-install PROGRAM"), std::string::npos);
}

TEST(Refusal, MissingProgram) {
  ProgramCopy program;
  std::ostringstream out, err;
  EXPECT_EQ(norvile::install::RunInstaller({program.folder() + "/nothing"}, out, err), 1);
  // Only the end of the path and the colon are checked; the reason that follows is left open.
  EXPECT_NE(err.str().find("/nothing: "), std::string::npos) << err.str();
}

}  // namespace
