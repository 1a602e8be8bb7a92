// Code page 437 to and from the locale's character set: the glyphs the
// screen shows, the names the file system gets.
#include "platform/charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using pc::Charset;

TEST(Charset, AnEightBitSetShowsItsOwnCharactersAndStandInsForTheRest) {
  const Charset latin1 = Charset::Named("ISO-8859-1");
  ASSERT_FALSE(latin1.utf8());
  const struct {
    uint8_t cp437;
    char32_t shown;
  } cases[] = {
      {'A', U'A'},  {0x82, U'é'}, {0x9C, U'£'}, {0xE1, U'ß'}, {0xF8, U'°'},  // the set has them
      {0xB3, U'|'}, {0xC4, U'-'}, {0xDA, U'+'}, {0xCD, U'='}, {0xB1, U'#'},  // frames and shades
      {0xE4, U'S'}, {0x9F, U'f'}, {0x18, U'^'}, {0x01, U'*'}, {0x7F, U'^'},  // stand-ins
      {0x00, U' '},
  };
  for (const auto& c : cases) EXPECT_EQ(latin1.Glyph(c.cp437), c.shown) << std::hex << int(c.cp437);
  std::string out;
  latin1.Append(out, U'é');
  latin1.Append(out, U'|');
  EXPECT_EQ(out, "\xE9|");
  EXPECT_EQ(latin1.Decode(0xE9), U'é');
}

TEST(Charset, UnderUtf8EveryGlyphIsItsOwn) {
  const Charset utf8;
  EXPECT_TRUE(utf8.utf8());
  EXPECT_EQ(utf8.Glyph(0xB3), U'│');
  EXPECT_EQ(utf8.Glyph(0x01), U'☺');
  std::string out;
  utf8.Append(out, U'│');
  EXPECT_EQ(out, "\u2502");
  EXPECT_TRUE(Charset::Named("UTF-8").utf8());
  // Sets of more than one byte a character, and unknown ones, are taken as UTF-8.
  EXPECT_TRUE(Charset::Named("no-such-set").utf8());
  EXPECT_TRUE(Charset::Named("UTF-16").utf8());
}

TEST(Charset, NamesConvertBothWaysOrNotAtAll) {
  const Charset utf8;
  const Charset latin1 = Charset::Named("ISO-8859-1");
  const struct {
    const Charset& set;
    std::string cp437, local;
  } both_ways[] = {
      {utf8, "caf\x82.txt", "caf\xC3\xA9.txt"},
      {utf8, "plain.txt", "plain.txt"},
      {utf8, "\xB3\xE4", "\u2502\u03A3"},
      {latin1, "caf\x82.txt", "caf\xE9.txt"},
  };
  for (const auto& c : both_ways) {
    std::string out;
    ASSERT_TRUE(c.set.ToLocal(c.cp437, out)) << c.cp437;
    EXPECT_EQ(out, c.local);
    ASSERT_TRUE(c.set.FromLocal(c.local, out)) << c.local;
    EXPECT_EQ(out, c.cp437);
  }
  std::string out;
  EXPECT_FALSE(latin1.ToLocal("\xE4.txt", out)) << "sigma: not in ISO-8859-1";
  // What the set cannot decode, or code page 437 lacks, has no DOS name.
  for (const char* local : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xE6\x97\xA5", "\xE2\x82\xAC"})
    EXPECT_FALSE(utf8.FromLocal(local, out)) << local;
  EXPECT_FALSE(latin1.FromLocal("\xF8", out)) << "o with a stroke";
}

// ISO-8859-1 is known without the C library's conversion modules: its
// table must be the one they give, and every spelling of its name finds it.
TEST(Charset, LatinOneIsTheSetTheCLibraryKnows) {
  const Charset known = Charset::Named("ISO-8859-1");
  const Charset by_iconv = Charset::Named("ISO_8859-1:1987");  // an alias only iconv takes
  ASSERT_FALSE(by_iconv.utf8());
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(known.Decode(static_cast<uint8_t>(b)), by_iconv.Decode(static_cast<uint8_t>(b))) << b;
    EXPECT_EQ(known.Glyph(static_cast<uint8_t>(b)), by_iconv.Glyph(static_cast<uint8_t>(b))) << b;
  }
  for (const char* name : {"iso88591", "ISO8859-1", "latin1"})
    EXPECT_EQ(Charset::Named(name).Decode(0xE9), U'\u00E9') << name;
}

// The locale's name gives its set when it says it, so that the locale's
// data need not be loaded; C and POSIX are ASCII, shown as UTF-8.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables)
      if (const char* value = getenv(v)) kept_.emplace_back(v, value);
  }
  void TearDown() override {
    for (const char* v : kVariables) unsetenv(v);
    for (const auto& [name, value] : kept_) setenv(name.c_str(), value.c_str(), 1);
  }
  static void Set(const char* all, const char* ctype, const char* lang) {
    const char* values[] = {all, ctype, lang};
    for (int i = 0; i < 3; ++i)
      if (values[i])
        setenv(kVariables[i], values[i], 1);
      else
        unsetenv(kVariables[i]);
  }
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<std::string, std::string>> kept_;
};

TEST_F(LocaleEnvironment, TheNameSaysTheSet) {
  const struct {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, true},
      {"C", nullptr, nullptr, true},
      {"POSIX", nullptr, "de_DE.ISO-8859-1", true},
      {"C.UTF-8", nullptr, nullptr, true},
      {nullptr, nullptr, "fr_FR.utf8@euro", true},
      // An installed locale or not: the name says ISO-8859-1.
      {nullptr, "xx_XX.ISO-8859-1", "C.UTF-8", false},
      {"", "", "pt_BR.iso88591", false},
      {"en_US.ANSI_X3.4-1968", nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    Set(c.all, c.ctype, c.lang);
    const Charset set = Charset::FromLocale();
    EXPECT_EQ(set.utf8(), c.utf8) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                  << (c.lang ? c.lang : "-");
    EXPECT_EQ(set.Decode(0xE9), c.utf8 ? U'\0' : U'\u00E9');  // UTF-8 decodes no single byte
  }
}

}  // namespace
