// Names and numbers of the font map.
#include "platform/graphics/text/FontMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Looks fonts up by number and by name and compares both directions, then checks what an unknown
// name or number gives. Name and Number wrap the Str255 calls, whose first byte is the length, so
// the tests can compare plain C++ strings.
std::string Name(int16_t id) {
  Str255 s;
  GetFontName(id, s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

int16_t Number(const std::string& name) {
  Str255 s;
  s[0] = static_cast<unsigned char>(name.size());
  std::memcpy(s + 1, name.data(), name.size());
  // Starts at -1 so that the 0 expected for an unknown name must have been written by GetFNum.
  int16_t id = -1;
  GetFNum(s, &id);
  return id;
}

TEST(FontMap, NamesAndNumbersRoundTrip) {
  const struct {
    int16_t id;
    const char* name;
  } cases[] = {{systemFont, "Chicago"}, {kFontIDNewYork, "New York"}, {kFontIDGeneva, "Geneva"},
               {kFontIDMonaco, "Monaco"}, {kFontIDTimes, "Times"},     {kFontIDHelvetica, "Helvetica"},
               {kFontIDCourier, "Courier"}, {kFontIDSymbol, "Symbol"}, {kFontIDPalatino, "Palatino"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.id), c.name);
    EXPECT_EQ(Number(c.name), c.id);
  }
  EXPECT_EQ(Number("monaco"), kFontIDMonaco);  // case does not matter
  // Checked one way only, since the name Geneva leads back to kFontIDGeneva.
  EXPECT_EQ(Name(applFont), "Geneva");
}

TEST(FontMap, UnknownFontsFallBack) {
  EXPECT_EQ(Number("No Such Font"), 0);
  EXPECT_EQ(Name(999), "");
  EXPECT_FALSE(RealFont(999, 12));
  EXPECT_TRUE(RealFont(kFontIDMonaco, 9));
  EXPECT_EQ(FontMapLookup(999).number, kFontIDGeneva);  // drawn in the application font
  EXPECT_EQ(FontMapLookup(applFont).number, kFontIDGeneva);
}

}  // namespace
