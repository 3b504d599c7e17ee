// The installed fonts as a menu lists them: the font map's families, with
// any 'FOND' a resource file adds, once each.
#include "MenuTestSupport.h"

#include "platform/graphics/text/FontMap.h"

namespace {

TEST_F(MenuTest, FontMenuListsTheMapsFamiliesOnceEach) {
  OpenResources({});
  // Helvetica is already among the map's families, so this resource must add no second item; Extra
  // Sans is new and accounts for the one extra item counted below.
  AddResource(NewHandle(1), 'FOND', 300, PStr("Helvetica"));
  AddResource(NewHandle(1), 'FOND', 301, PStr("Extra Sans"));
  MenuHandle m = Make(706, "Fonts");
  AppendResMenu(m, 'FOND');
  const std::vector<std::string> installed = InstalledFontNames();
  ASSERT_EQ(CountMenuItems(m), static_cast<SInt16>(installed.size() + 1));
  std::vector<std::string> items;
  for (SInt16 i = 1; i <= CountMenuItems(m); i++) items.push_back(ItemText(m, i));
  EXPECT_EQ(items.front(), "Athens");
  EXPECT_EQ(std::count(items.begin(), items.end(), "Helvetica"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Chicago"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Extra Sans"), 1);
  for (const std::string& name : installed) {
    // Builds a Pascal string: the length goes in byte 0 and the characters follow without a
    // terminator, so a name can have at most 255 bytes.
    Str255 p;
    p[0] = static_cast<unsigned char>(name.size());
    std::memcpy(p + 1, name.data(), name.size());
    SInt16 number = -1;
    GetFNum(p, &number);
    // GetFNum answers 0 for an unknown name, but 0 is also Chicago's own number, hence the
    // exception.
    EXPECT_TRUE(number != 0 || name == "Chicago") << name << " names a font GetFNum knows";
  }
}

}  // namespace
