// The list of bindings: every command with its keys as shipped, the
// bindings that can never be reached marked, and the delimiters.
#include <gtest/gtest.h>

#include "program_copy.h"

namespace {

constexpr std::string_view kShippedList = R"( No  Command           Primary      Secondary
  0  new-line          ^M           ^M
  1  char-left         ^S           Left
  2  char-right        ^D           Right
  3  word-left         ^A           Ctrl-Left
  4  word-right        ^F           Ctrl-Right
  5  line-up           ^E           Up
  6  line-down         ^X           Down
  7  scroll-up         ^W           none
  8  scroll-down       ^Z           none
  9  page-up           ^R           PgUp
 10  page-down         ^C           PgDn
 11  line-begin        ^Q^S         Home
 12  line-end          ^Q^D         End
 13  window-top        ^Q^E         Ctrl-Home
 14  window-bottom     ^Q^X         Ctrl-End
 15  file-top          ^Q^R         Ctrl-PgUp
 16  file-end          ^Q^C         Ctrl-PgDn
 17  undo              none         none    default ^U
 18  redo              none         none    default ^Q^U
 19  previous-error    none         Alt-E
 20  next-error        none         Alt-X (never reached: the editor's exit key Alt-X is matched first)
 21  go-block-begin    ^Q^B         none
 22  go-block-end      ^Q^K         none
 23  previous-place    ^Q^P         none
 24  go-marker-0       ^Q0          none
 25  go-marker-1       ^Q1          none
 26  go-marker-2       ^Q2          none
 27  go-marker-3       ^Q3          none
 28  insert-mode       ^V           Ins
 29  insert-line       ^N           none
 30  delete-line       ^Y           none
 31  delete-to-end     ^Q^Y         none
 32  delete-word       ^T           none
 33  delete-char       ^G           Del
 34  delete-previous   DEL          ^H
 35  block-begin       ^K^B         F7
 36  block-end         ^K^K         F8
 37  mark-word         ^K^T         none
 38  hide-block        ^K^H         none
 39  set-marker-0      ^K0          none
 40  set-marker-1      ^K1          none
 41  set-marker-2      ^K2          none
 42  set-marker-3      ^K3          none
 43  copy-block        ^K^C         none
 44  move-block        ^K^V         none
 45  delete-block      ^K^Y         none
 46  read-block        ^K^R         none
 47  write-block       ^K^W         none
 48  unused-48         none         none
 49  print-block       ^K^P         none
 50  leave             ^K^D         none
 51  tab               ^I           none
 52  auto-indent       ^Q^I         none
 53  fixed-tabs        ^O^T         none
 54  unused-54         none         none
 55  unused-55         none         none
 56  unused-56         none         none
 57  unused-57         none         none
 58  restore-line      ^Q^L         none
 59  find              ^Q^F         none
 60  replace           ^Q^A         none
 61  find-next         ^L           none
 62  control-char      ^P           none
Word delimiters: "<>,[].*+-/$:=(){}^#\\';\t \0"
Blanks for indentation (from the 24th delimiter on): " \0"
)";

class ListOf : public ::testing::TestWithParam<std::string> {};

TEST_P(ListOf, ShowsTheShippedBindingsAndDelimiters) {
  ProgramCopy program(GetParam());
  const RunResult r = program.Run({});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Key bindings in " + program.path() + "\n" + std::string(kShippedList));
  EXPECT_EQ(program.Bytes(), program.original());  // listing writes nothing
}

INSTANTIATE_TEST_SUITE_P(Programs, ListOf, ::testing::ValuesIn(ProgramSources()), SourceName);

// Entries that a hand-patched program may hold: keys without a name, a
// letter after a prefix (typed, it is folded to a control key), an entry
// longer than three keys, a primary key that is never reached (its reason
// still apart from the secondary column).
TEST(List, ShowsOddEntriesReadablyAndWhyTheyNeverMatch) {
  std::string area = ShippedAreaBytes();
  // Secondary entries 0 to 3 (^M, Left, Right, Ctrl-Left: 11 bytes) become
  // E9h, ^K b, an unnamed extended key and a four-key entry (13 bytes).
  const std::string odd = std::string("\x01\xE9", 2) + std::string("\x02\x0B\x62", 3) + std::string("\x02\x00\x01", 3) +
                          std::string("\x04\x0B\x02\x03\x04", 5);
  ASSERT_EQ(odd.size(), 13u);
  area.replace(norvile::kSecondaryOffset, 11, odd);
  area.erase(norvile::kSecondaryOffset + 300, 2);  // two zeros of the table's tail make room
  // Primary entry 0 becomes Alt-X, which the editor's exit key takes.
  area.replace(norvile::kPrimaryOffset, 2, std::string("\x02\x00\x2D", 3));
  area.erase(norvile::kPrimaryOffset + 300, 1);
  ProgramCopy program;
  program.Write("head" + area + "tail");
  const RunResult r = program.Run({});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(
      r.out.find("\n  0  new-line          Alt-X (never reached: the editor's exit key Alt-X is matched first) <E9>\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n  1  char-left         ^S           ^Kb (never reached: a letter after a control key is "
                       "typed as that letter's control key, so no typed keys match it)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n  2  char-right        ^D           <00><01>\n"), std::string::npos);
  EXPECT_NE(
      r.out.find("\n  3  word-left         ^A           ^K^B^C^D (never reached: it is longer than three keys)\n"),
      std::string::npos);
}

}  // namespace
