// The status-line clock: the two texts and when the clock is drawn.
#include <gtest/gtest.h>

#include "case_names.h"
#include "engine/fixture.h"
#include "rig.h"
#include "shell/clock.h"
#include "shell/driver.h"

namespace {

// The expected text is eight characters wide, with a one-digit hour padded by a blank, so it fills
// columns 72 to 79 exactly.
struct TimeCase {
  int hour, minute, second;
  const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a case through it.
void PrintTo(const TimeCase& c, std::ostream* os) {
  char t[16];
  std::snprintf(t, sizeof t, "at %02d:%02d:%02d", c.hour, c.minute, c.second);
  *os << t;
}

class TimeText : public ::testing::TestWithParam<TimeCase> {};

// TimeString takes no argument and reads the rig's clock, so the time is set first. The colon
// shows on even seconds and gives way to a blank on odd ones: 9:30:00 gives " 9:30 am", 9:30:01
// gives " 9 30 am". Hours 0 and 12 both read as 12.
TEST_P(TimeText, IsTwelveHourWithBlinkingColon) {
  rig::Rig r;
  const TimeCase& c = GetParam();
  r.fe().now = {2024, 1, 1, c.hour, c.minute, c.second, 0};
  EXPECT_EQ(norvile::TimeString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Examples, TimeText,
                         ::testing::Values(TimeCase{0, 5, 0, "12:05 am"}, TimeCase{9, 30, 0, " 9:30 am"},
                                           TimeCase{9, 30, 1, " 9 30 am"}, TimeCase{13, 7, 42, " 1:07 pm"},
                                           TimeCase{23, 59, 58, "11:59 pm"}, TimeCase{0, 0, 0, "12:00 am"},
                                           TimeCase{12, 0, 0, "12:00 pm"}, TimeCase{10, 10, 10, "10:10 am"}),
                         testnames::Printed());

struct DateCase {
  int year, month, day;
  const char* text;
};

void PrintTo(const DateCase& c, std::ostream* os) {
  char t[16];
  std::snprintf(t, sizeof t, "on %04d-%02d-%02d", c.year, c.month, c.day);
  *os << t;
}

class DateText : public ::testing::TestWithParam<DateCase> {};

// The year keeps its last two digits, zero-padded too: 2000 gives "00".
TEST_P(DateText, IsZeroPaddedMonthDayYear) {
  rig::Rig r;
  const DateCase& c = GetParam();
  r.fe().now = {c.year, c.month, c.day, 0, 0, 0, 0};
  EXPECT_EQ(norvile::DateString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Examples, DateText,
                         ::testing::Values(DateCase{1988, 3, 5, "03/05/88"}, DateCase{2024, 12, 31, "12/31/24"},
                                           DateCase{2000, 1, 1, "01/01/00"}, DateCase{2009, 10, 9, "10/09/09"}),
                         testnames::Printed());

class ClockDrawing : public ::testing::Test {
 protected:
  // Window and counter are globals that outlive a test. The member f is built before this body
  // runs, so these resets come after its set-up.
  ClockDrawing() {
    norvile::Window() = norvile::WindowGeometry{};
    norvile::ClockCounter = 0;
  }
  ~ClockDrawing() override { norvile::Window() = norvile::WindowGeometry{}; }

  // The size check keeps substr from throwing when the row text ends before column 72.
  std::string ClockCells() { return f.Row(0).size() > 72 ? f.Row(0).substr(72) : ""; }
  // What a long message leaves in the clock's place.
  void Cover() { norvile::WriteAt(0, 72, "--------"); }
  // Blank cells make the next tick draw at once, whereas those from Cover leave it to the counter.
  void Wipe() { norvile::WriteAt(0, 72, "        "); }

  EditorFixture f;
};

// A tick draws when the counter stands at a multiple of 64: 0 at call 1, 64 at call 65. The new
// minute proves that the last draw is fresh.
TEST_F(ClockDrawing, DrawnOnTheFirstCallAndEverySixtyFourth) {
  norvile::ClockTick(1, 0);
  EXPECT_EQ(ClockCells(), " 9:30 am");
  for (int col = 72; col < 80; ++col) EXPECT_EQ(f.Attr(0, col), 0x1E) << col;
  Cover();
  for (int call = 2; call <= 64; ++call) {
    norvile::ClockTick(0, 0);
    ASSERT_EQ(ClockCells(), "--------") << "call " << call;
  }
  f.rig.fe().now.minute = 31;
  norvile::ClockTick(0, 0);
  EXPECT_EQ(ClockCells(), " 9:31 am");
}

// The third call finds the counter at 2, off the rhythm, so only the blank cells can cause this
// draw. The counter still advances by one.
TEST_F(ClockDrawing, ARowClearedInBetweenGetsTheClockAtOnce) {
  norvile::ClockTick(0, 0);
  norvile::ClockTick(0, 0);
  Wipe();
  f.rig.fe().now.minute = 31;
  norvile::ClockTick(0, 0);
  EXPECT_EQ(ClockCells(), " 9:31 am");
  for (int col = 72; col < 80; ++col) EXPECT_EQ(f.Attr(0, col), 0x1E) << col;
  EXPECT_EQ(norvile::ClockCounter, 3);
}

// 65535 is 64 * 1023 + 63, so that tick draws nothing and wraps the counter to 0, where the next
// one draws.
TEST_F(ClockDrawing, CounterWrapsOnTheRhythm) {
  Cover();
  norvile::ClockCounter = 65535;
  norvile::ClockTick(0, 0);
  EXPECT_EQ(ClockCells(), "--------");
  EXPECT_EQ(norvile::ClockCounter, 0);
  norvile::ClockTick(0, 0);
  EXPECT_EQ(ClockCells(), " 9:30 am");
}

TEST_F(ClockDrawing, NotDrawnOutsideATopRowOfEightyColumns) {
  for (norvile::WindowGeometry w :
       {norvile::WindowGeometry{1, 0, 24, 79, 80}, norvile::WindowGeometry{0, 0, 24, 39, 40}}) {
    // With the counter at 0 a draw would be due, so the geometry alone holds it back; the call is
    // still counted.
    norvile::Window() = w;
    norvile::ClockCounter = 0;
    norvile::ClockTick(0, 0);
    EXPECT_EQ(ClockCells(), "");
    EXPECT_EQ(norvile::ClockCounter, 1);
  }
}

// The clock is on the screen at every wait for a key of the edit: the
// first, during a message and after it.
TEST(ClockOnScreen, StandsWithTheStatusLineAtEveryKeyWait) {
  rig::Rig r;
  r.fe().now = {2024, 1, 1, 9, 30, 0, 0};
  r.WriteFile("memo.txt", "one\r\ntwo\r\n");
  std::vector<std::string> seen;
  auto look = [&] { seen.push_back(r.Row(0).size() > 72 ? r.Row(0).substr(72) : ""); };
  // Queued ahead of any key, this look happens at the first wait.
  r.Then(look);
  r.Type("<Alt-E>");  // "No Errors Found", then the status line again
  r.Then(look);
  r.Type("<Esc>");
  r.Then(look);
  // The text is unchanged, so this second Esc leaves without a question.
  r.Type("<Esc>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  EXPECT_EQ(seen, std::vector<std::string>(3, " 9:30 am"));
}

}  // namespace
