// Moving and deleting through a text longer than the window, with the PC's
// keys as the terminal encodes them and with the control keys, then
// leaving with Alt-X: the saved file holds exactly the edits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "feature_steps.h"

namespace e2e {
namespace {

// Drives one editing session from a table of steps, each of which starts from the cursor and text
// the step before it left, so their order matters. A step sends its keys and then its raw bytes,
// and its cursor position and, where given, one window row are checked before the next step goes
// out. The text is built in memory, written to the session's file and edited through the terminal;
// the same edits are then made to the copy in memory and compared with the saved file.
class MovingAndDeleting : public Feature {};

// Ends each line with CR LF and the whole text with a single 0x1A, for the input and the expected
// result alike; an empty list gives just the 0x1A.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s + "\x1a";
}

TEST_P(MovingAndDeleting, EditAMultiPageFileWithPcKeysAndControlKeys) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) {
    char buf[32];
    // Two digits keep each line at 19 characters, with words at columns 4, 10 and 15 and the end
    // at column 20, which the wanted columns rely on.
    std::snprintf(buf, sizeof buf, "%02d alpha beta gamma", i);
    lines.emplace_back(buf);
  }
  Session s(GetParam());
  s.WriteFile("long.txt", Joined(lines));
  s.Start({"long.txt"});
  ASSERT_TRUE(s.WaitFor(24, 0, "24 alpha beta gamma")) << s.Screen();
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));

  struct Step {
    const char* what;
    std::vector<Key> keys;  // pressed with ctrl_keys held, or
    bool ctrl_keys;
    const char* bytes;  // sent as they stand
    Where want;
    int row;               // a window row to look at, or 0
    const char* row_text;  // what it shows
  };
  // clang-format off
  const Step steps[] = {
      // The window holds 24 text rows: a page is 23 lines.
      {"PgDn", {Key::kPageDown}, false, "", {24, 1, 1}, 24, "47 alpha beta gamma"},
      {"PgDn again", {Key::kPageDown}, false, "", {47, 1, 1}, 14, "60 alpha beta gamma"},
      {"Down three times", {Key::kDown, Key::kDown, Key::kDown}, false, "", {50, 1, 4}, 0, nullptr},
      {"End", {Key::kEnd}, false, "", {50, 20, 4}, 0, nullptr},
      {"Ctrl-Left", {Key::kLeft}, true, "", {50, 15, 4}, 0, nullptr},
      {"Ctrl-Left again", {Key::kLeft}, true, "", {50, 10, 4}, 0, nullptr},
      {"Del", {Key::kDelete}, false, "", {50, 10, 4}, 4, "50 alpha eta gamma"},
      {"Backspace", {Key::kBackspace}, false, "", {50, 9, 4}, 4, "50 alphaeta gamma"},
      {"Home", {Key::kHome}, false, "", {50, 1, 4}, 0, nullptr},
      {"Right twice, Left", {Key::kRight, Key::kRight, Key::kLeft}, false, "", {50, 2, 4}, 0, nullptr},
      {"Ctrl-Right", {Key::kRight}, true, "", {50, 4, 4}, 0, nullptr},
      {"Up", {Key::kUp}, false, "", {49, 4, 3}, 4, "50 alphaeta gamma"},
      {"^R pages up", {}, false, "\x12", {26, 4, 3}, 1, "24 alpha beta gamma"},
      {"^X twice", {}, false, "\x18\x18", {28, 4, 5}, 0, nullptr},
      {"^D twice", {}, false, "\x04\x04", {28, 6, 5}, 0, nullptr},
      {"^G", {}, false, "\x07", {28, 6, 5}, 5, "28 alha beta gamma"},
      {"^T", {}, false, "\x14", {28, 6, 5}, 5, "28 al beta gamma"},
      {"^S", {}, false, "\x13", {28, 5, 5}, 0, nullptr},
      {"^A", {}, false, "\x01", {28, 4, 5}, 0, nullptr},
      {"^F", {}, false, "\x06", {28, 7, 5}, 0, nullptr},
      {"^Q^Y", {}, false, "\x11\x19", {28, 7, 5}, 5, "28 al"},
      {"^E", {}, false, "\x05", {27, 7, 4}, 0, nullptr},
      {"^Y", {}, false, "\x19", {27, 1, 4}, 4, "28 al"},
      {"the rows moved up", {}, false, "", {27, 1, 4}, 24, "48 alpha beta gamma"},
      {"^C pages down", {}, false, "\x03", {50, 1, 4}, 4, "51 alpha beta gamma"},
      {"Backspace in column 1 joins", {Key::kBackspace}, false, "", {49, 18, 3}, 3,
       "50 alphaeta gamma51 alpha beta gamma"},
      {"the rows below moved up", {}, false, "", {49, 18, 3}, 4, "52 alpha beta gamma"},
  };
  // clang-format on
  for (const Step& st : steps) {
    for (Key k : st.keys) s.Press(k, st.ctrl_keys);
    s.Send(st.bytes);
    // A wrong cursor ends the test, as later steps would edit the wrong place; a wrong row text is
    // only recorded.
    ASSERT_TRUE(CursorAt(s, st.want)) << st.what;
    if (st.row) {
      EXPECT_TRUE(s.WaitFor(st.row, 0, st.row_text, 1000)) << st.what << "\n" << s.Screen();
    }
  }

  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  lines[49] = "50 alphaeta gamma51 alpha beta gamma";
  lines.erase(lines.begin() + 50);
  lines[27] = "28 al";
  lines.erase(lines.begin() + 26);
  EXPECT_EQ(s.ReadFile("long.txt"), Joined(lines));
}

INSTANTIATE_TEST_SUITE_P(Terminals, MovingAndDeleting, kBothEmulators,
                         KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
