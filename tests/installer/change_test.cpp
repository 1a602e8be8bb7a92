// Changes written back to the stored program: the area's bytes change as
// asked and nothing else does, the old program is kept, and the file is
// replaced with its permission bits.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program_copy.h"

namespace {

struct ChangeCase {
  const char* name;
  std::vector<std::string> args;
  size_t table;          // offset of the changed table, or of the delimiter field
  std::string contents;  // that table's (or field's) new bytes, up to its end
  const char* listed;    // the line of the list that shows the change
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// A table's entries from the start of their bytes, with the end byte.
std::string TableOf(const std::string& area, size_t at) {
  size_t p = at;
  for (int i = 0; i < norvile::kCommandCount; ++i) p += 1 + static_cast<uint8_t>(area[p]);
  return area.substr(at, p + 1 - at);
}

// The shipped table with entry `command` replaced by keys.
std::string ShippedTableWith(size_t at, int command, const std::string& keys) {
  const std::string shipped = TableOf(ShippedAreaBytes(), at);
  size_t p = 0;
  for (int i = 0; i < command; ++i) p += 1 + static_cast<uint8_t>(shipped[p]);
  std::string t = shipped;
  t.replace(p, 1 + static_cast<uint8_t>(shipped[p]), static_cast<char>(keys.size()) + keys);
  return t;
}

const ChangeCase kChanges[] = {
    {"BindByName",
     {"bind", "char-left", "primary", "^K^L"},
     norvile::kPrimaryOffset,
     ShippedTableWith(norvile::kPrimaryOffset, 1, "\x0B\x0C"),
     "  1  char-left         ^K^L         Left"},
    {"BindByNumberKeysApart",
     {"bind", "7", "secondary", "^K", "F5"},
     norvile::kSecondaryOffset,
     ShippedTableWith(norvile::kSecondaryOffset, 7, std::string("\x0B\x00\x3F", 3)),
     "  7  scroll-up         ^W           ^K F5"},
    // A letter after a prefix is stored as the editor folds it when typed.
    {"LetterAfterAPrefixIsFolded",
     {"bind", "MARK-WORD", "primary", "^kl"},
     norvile::kPrimaryOffset,
     ShippedTableWith(norvile::kPrimaryOffset, 37, "\x0B\x0C"),
     " 37  mark-word         ^K^L         none"},
    {"BindExtendedKey",
     {"bind", "find", "secondary", "ctrl-f5"},
     norvile::kSecondaryOffset,
     ShippedTableWith(norvile::kSecondaryOffset, 59, std::string("\x00\x62", 2)),
     " 59  find              ^Q^F         Ctrl-F5"},
    // The secondary key matches first, but it runs the same command.
    {"SameKeyAsItsSecondary",
     {"bind", "char-left", "primary", "Left"},
     norvile::kPrimaryOffset,
     ShippedTableWith(norvile::kPrimaryOffset, 1, std::string("\x00\x4B", 2)),
     "  1  char-left         Left         Left"},
    {"Unbind",
     {"unbind", "33", "secondary"},
     norvile::kSecondaryOffset,
     ShippedTableWith(norvile::kSecondaryOffset, 33, "\xFF"),
     " 33  delete-char       ^G           none"},
    {"BindNoneUnbinds",
     {"bind", "find-next", "primary", "none"},
     norvile::kPrimaryOffset,
     ShippedTableWith(norvile::kPrimaryOffset, 61, "\xFF"),
     " 61  find-next         none         none"},
    {"NoneWithBlanksAround",
     {"bind", "find-next", "primary", " None "},
     norvile::kPrimaryOffset,
     ShippedTableWith(norvile::kPrimaryOffset, 61, "\xFF"),
     " 61  find-next         none         none"},
    // ^ itself is listed by its code, so that the list reads back.
    {"CaretAfterAPrefix",
     {"bind", "control-char", "primary", "^Q<5E>"},
     norvile::kPrimaryOffset,
     ShippedTableWith(norvile::kPrimaryOffset, 62, "\x11^"),
     " 62  control-char      ^Q <5E>      none"},
    {"Delimiters",
     {"delimiters", "<>,.\\t \\0\\\\"},
     norvile::kDelimitersOffset,
     std::string("<>,.\t \0\\AAAAAAAAAAAAAAAAAAAAAAAA", 32),
     "Word delimiters: \"<>,.\\t \\0\\\\\""},
    {"ThirtyOneDelimiters",
     {"delimiters", "0123456789bcdefghijklmnopqrstu\\t"},
     norvile::kDelimitersOffset,
     "0123456789bcdefghijklmnopqrstu\tA",
     "Blanks for indentation (from the 24th delimiter on): \"opqrstu\\t\""},
};

class Change : public ::testing::TestWithParam<std::tuple<ChangeCase, std::string>> {};

TEST_P(Change, RewritesOnlyThatPartAndKeepsTheOldProgram) {
  const auto& [c, source] = GetParam();
  ProgramCopy program(source);
  const RunResult r = program.Run(c.args);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("the old program is kept as " + program.path() + ".bak"), std::string::npos) << r.out;

  const std::string area = program.Area();
  ASSERT_EQ(area.size(), norvile::kAreaSize);
  const std::string changed = c.table == norvile::kDelimitersOffset ? area.substr(c.table, norvile::kDelimitersSize)
                                                                    : TableOf(area, c.table);
  EXPECT_EQ(changed, c.contents);
  // A table is followed by zeros up to its 300 bytes.
  if (c.table != norvile::kDelimitersOffset) {
    EXPECT_EQ(area.substr(c.table + changed.size(), norvile::kTableSize - changed.size()),
              std::string(norvile::kTableSize - changed.size(), '\0'));
  }
  // Everything outside that part is as it was.
  std::string expected = program.original();
  const size_t at = expected.find(norvile::AreaMarker());
  const size_t size = c.table == norvile::kDelimitersOffset ? norvile::kDelimitersSize : norvile::kTableSize;
  expected.replace(at + c.table, size, area.substr(c.table, size));
  EXPECT_TRUE(program.Bytes() == expected);

  EXPECT_TRUE(ReadBytes(program.path() + ".bak") == program.original());
  struct stat st {};
  ASSERT_EQ(::stat(program.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  // Nothing else is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(program.folder())) ++files;
  EXPECT_EQ(files, 2);

  const RunResult list = program.Run({});
  EXPECT_NE(list.out.find(std::string("\n") + c.listed + "\n"), std::string::npos) << list.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Change, ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::ValuesIn(ProgramSources())),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param).empty() ? "" : "InBuiltEditor");
    });

TEST(Change, ThatChangesNothingWritesNothing) {
  ProgramCopy program;
  const RunResult r = program.Run({"bind", "block-begin", "primary", "^KB"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "nothing to change in " + program.path() + "\n");
  EXPECT_FALSE(std::filesystem::exists(program.path() + ".bak"));
}

TEST(Change, ToACharacterSaysItCanNoLongerBeTyped) {
  ProgramCopy program;
  const RunResult r = program.Run({"bind", "unused-48", "primary", "<82>"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\nnote: the character <82> (from 80h up) now begins this binding, so it can no longer be typed "
                       "into a text\n"),
            std::string::npos)
      << r.out;
}

TEST(Change, ThroughASymbolicLinkReplacesItsTarget) {
  ProgramCopy program;
  const std::string link = program.folder() + "/link";
  ASSERT_EQ(::symlink(program.path().c_str(), link.c_str()), 0);
  std::ostringstream out, err;
  ASSERT_EQ(norvile::install::RunInstaller({link, "bind", "1", "primary", "^K^L"}, out, err), 0) << err.str();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(program.Area().substr(norvile::kPrimaryOffset, 5), std::string("\x01\x0D\x02\x0B\x0C", 5));
  EXPECT_TRUE(ReadBytes(program.path() + ".bak") == program.original());
}

TEST(Change, ThatCannotBeWrittenLeavesTheProgram) {
  ProgramCopy program;
  // The backup's name is taken by a folder that cannot be replaced.
  std::filesystem::create_directory(program.path() + ".bak");
  WriteBytes(program.path() + ".bak/keep", "x");
  const RunResult r = program.Run({"bind", "1", "primary", "^K^L"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot rename"), std::string::npos) << r.err;
  EXPECT_TRUE(program.Bytes() == program.original());
  int files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(program.folder())) ++files;
  EXPECT_EQ(files, 2);  // no new file left behind
}

}  // namespace
