// The rescue file written when the program must end at once.
#include "editor/interface/rescue.h"

#include <gtest/gtest.h>

#include "engine/fixture.h"

namespace {

TEST(RescueName, TakesTheExtensionsPlace) {
  struct Case {
    const char* name;
    const char* rescue;
  } cases[] = {{"C:\\MEMO.TXT", "C:\\MEMO.SAV"},
               {"C:\\MEMO.DIR\\MEMO", "C:\\MEMO.DIR\\MEMO.SAV"},
               {"C:\\MEMO.", "C:\\MEMO.SAV"},
               {"C:MEMO", "C:MEMO.SAV"}};
  for (const Case& c : cases) EXPECT_EQ(norvile::NameWithExtension(c.name, "SAV"), c.rescue);
}

TEST(Rescue, WritesTheChangedTextWithTheLineBeingTyped) {
  EditorFixture f("first\r\nsecond\r\n");
  f.rig.WriteFile("TEST.TXT", "first\r\nsecond\r\n");
  f.rig.Type("<Down>new ");
  f.rig.Then([&] { EXPECT_TRUE(norvile::RescueChangedText(f.desc)); });
  f.Edit("");
  EXPECT_EQ(f.rig.ReadFile("TEST.SAV"), "first\r\nnew second\r\n\x1A");
  EXPECT_EQ(f.rig.ReadFile("TEST.TXT"), "first\r\nsecond\r\n");  // never over the edited file
}

TEST(Rescue, AnUnchangedTextWritesNothing) {
  EditorFixture f("first\r\n");
  f.rig.Then([&] { EXPECT_FALSE(norvile::RescueChangedText(f.desc)); });
  f.Edit("<Down><Right>");
  EXPECT_FALSE(f.rig.Exists("TEST.SAV"));
}

TEST(Rescue, AfterAnEditEndedUsesTheHostsView) {
  EditorFixture f("abc");
  ASSERT_EQ(f.Edit("x<Esc>"), 1);
  EXPECT_TRUE(norvile::RescueChangedText(f.desc));
  EXPECT_EQ(f.rig.ReadFile("TEST.SAV"), "xabc\x1A");
}

}  // namespace
