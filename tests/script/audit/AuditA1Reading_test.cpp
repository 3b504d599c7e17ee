// Reading lines around the first buffer's size: every length near it, and
// far past it, comes back as the same text.
#include <string>
#include <vector>

#include "script/read/files/ScriptFileFixture.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(ScriptFileTest, LinesAroundTheFirstBuffersRoomReadBackUnchanged) {
  for (size_t length : {497u, 498u, 499u, 500u, 501u, 999u, 1000u, 1001u, 2500u}) {
    SCOPED_TRACE(length);
    const std::string line = "A:: " + std::string(length - 4, 'x');
    ASSERT_EQ(line.size(), length);
    Write("main.txt", Header() + line + "\rB:: 1\r");
    ScriptRec* s = Open("main.txt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Slots(), (Strings{Header(), line + "\r", "B:: 1\r", kNull}));
    Close(s);
  }
}

TEST_F(ScriptFileTest, AFailedIncludeIsMarkedWithMinusTwoAndTheNotFoundCode) {
  Write("main.txt", Script({"#include missing.txt", "B:: b"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(IncludeNotFound, -988);
  EXPECT_EQ(ConfigErr, -988);
  ASSERT_GE(NumConfigStrings, 3);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ConfigStrings[2]), -2);
  EXPECT_EQ(ConfigStrings[3], nullptr);
  EXPECT_EQ(SlotText(ConfigStrings[4]), "B:: b\r");
}

}  // namespace
