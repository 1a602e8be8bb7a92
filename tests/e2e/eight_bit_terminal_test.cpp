// The editor under a locale with an 8-bit character set, behind luit,
// which turns the locale's bytes into the UTF-8 that the terminal shows:
// code page 437 glyphs appear as the set's characters or as ASCII stand-ins,
// and typed characters are decoded from the set.
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <string>

#include "feature_steps.h"

namespace e2e {
namespace {

constexpr const char* kLocale = "en_US.ISO-8859-1";

class EightBit : public Feature {
 protected:
  void SetUp() override {
    Feature::SetUp();
    if (IsSkipped()) return;
    if (access("/usr/bin/luit", X_OK) != 0) GTEST_SKIP() << "luit not installed (scripts/install-deps.sh)";
    locale_t l = newlocale(LC_CTYPE_MASK, kLocale, nullptr);
    if (!l) GTEST_SKIP() << "locale " << kLocale << " not generated (scripts/install-deps.sh)";
    freelocale(l);
  }
};

TEST_P(EightBit, GlyphsAreTheSetsCharactersAndTypedOnesAreDecodedFromIt) {
  Session s(GetParam());
  // é, a frame piece and Σ, which ISO-8859-1 lacks.
  s.WriteFile("memo.txt", "caf\x82 \xB3 \xE4\r\n\x1a");
  // luit may pass on the ESC of Alt-X apart from its letter: the editor
  // waits for the rest as it would over ssh.
  s.StartProgram({"/usr/bin/luit", "-encoding", "ISO-8859-1", "--", NORVILE_BINARY, "memo.txt"},
                 {std::string("LC_ALL=") + kLocale, "ESCDELAY=200"});
  ASSERT_TRUE(s.WaitFor(1, 0, "café | S")) << s.Screen();
  EXPECT_TRUE(s.WaitFor(0, 6, "Line 1 ")) << s.Screen();
  EXPECT_EQ(s.Row(2), "");
  s.Send("\xC3\xA9");  // é as the terminal sends it
  ASSERT_TRUE(s.WaitFor(1, 0, "écafé | S")) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"),
            "\x82"
            "caf\x82 \xB3 \xE4\r\n\x1a");
}

INSTANTIATE_TEST_SUITE_P(Terminals, EightBit, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
