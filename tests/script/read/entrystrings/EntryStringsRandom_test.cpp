// Random insertions and removals of strings and include blocks against a
// plain model of the script: after every step the slots are the model's,
// and every entry index names the slot of the text it was given, or -1
// once that text was removed.
#include <random>

#include "script/read/files/ScriptFileFixture.h"

namespace {

using SlotList = std::vector<std::string>;

// Units of the model: one string, or an include block (its line, slot,
// strings and block end), nested blocks included.
const std::vector<SlotList> kBlocks = {
    {"#include a.txt\r", kFailed, kNull},
    {"#include b.txt\r", kNull, "#Mentova Script 1.0\r", "B:: 1\r", kNull},
    {"#library c.txt\r", kNull, "#Mentova Script 1.0\r", "#include d.txt\r", kNull, "#Mentova Script 1.0\r",
     "D:: 1\r", kNull, "C:: 2\r", kNull},
};

class EntryStringsRandom : public ScriptFileTest {
 protected:
  std::mt19937 rng{4711};
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

  static char* ZoneText(const std::string& s) {
    if (s == kNull) return nullptr;
    if (s == kFailed) return kFailedIncludeMark;
    auto* copy = reinterpret_cast<char*>(ExpMalloc(static_cast<SInt32>(s.size() + 1)));
    std::memcpy(copy, s.data(), s.size() + 1);
    return copy;
  }

  // The slot where unit `u` of `units` begins, the header being slot 0.
  static SInt16 SlotOf(const std::vector<SlotList>& units, size_t u) {
    size_t slot = 1;
    for (size_t i = 0; i < u; i++) slot += units[i].size();
    return static_cast<SInt16>(slot);
  }
};

TEST_F(EntryStringsRandom, IndexesFollowTheirTextsThroughInsertionsAndRemovals) {
  Write("main.txt", Header() + "Start:: 0\r");
  ASSERT_NE(Open("main.txt"), nullptr);
  std::vector<SlotList> units{{"Start:: 0\r"}};
  // The text each entry index was given.
  std::vector<std::string> texts{"", Header(), "Start:: 0\r"};
  ASSERT_EQ(NumConfigLocations, 2);
  std::vector<bool> live(texts.size(), true);
  int serial = 0;

  for (int step = 0; step < 300; step++) {
    SCOPED_TRACE(step);
    if (units.size() < 3 || Pick(3)) {
      // Insert a string or a block before a unit, or at the end.
      size_t at = Pick(units.size() + 1);
      SlotList unit = Pick(3) ? SlotList{"E" + std::to_string(++serial) + ":: 1\r"} : kBlocks[Pick(kBlocks.size())];
      if (unit.size() == 1 && !Pick(4)) unit[0] = "#> B" + std::to_string(serial) + "\r";
      SInt16 pos = at == units.size() ? -1 : SlotOf(units, at);
      SInt16 first = NewBlockBefore(pos, static_cast<SInt16>(unit.size()));
      ASSERT_EQ(first, static_cast<SInt16>(texts.size()));
      for (size_t i = 0; i < unit.size(); i++) {
        EXPECT_EQ(ConfigUpdates[first + i], 1);
        ConfigStrings[ConfigLocations[first + i]] = ZoneText(unit[i]);
        texts.push_back(unit[i]);
        live.push_back(true);
      }
      units.insert(units.begin() + static_cast<long>(at), unit);
    } else {
      size_t at = Pick(units.size());
      SInt16 pos = SlotOf(units, at);
      // Indexes whose slots go with the unit.
      for (SInt16 k = 1; k < static_cast<SInt16>(texts.size()); k++)
        if (live[k] && ConfigLocations[k] >= pos && ConfigLocations[k] < pos + static_cast<SInt16>(units[at].size()))
          live[k] = false;
      EXPECT_EQ(RemoveConfigBlock(pos), static_cast<SInt16>(units[at].size()));
      units.erase(units.begin() + static_cast<long>(at));
    }

    SlotList expected{Header()};
    for (const auto& u : units) expected.insert(expected.end(), u.begin(), u.end());
    expected.push_back(kNull);
    ASSERT_EQ(ScriptFileTest::Slots(), expected);
    ASSERT_EQ(scriptStringCount, static_cast<SInt16>(expected.size() - 1));
    ASSERT_EQ(NumConfigLocations, static_cast<SInt16>(texts.size() - 1));
    for (SInt16 k = 1; k < static_cast<SInt16>(texts.size()); k++) {
      if (!live[k]) {
        EXPECT_EQ(ConfigLocations[k], -1) << k;
      } else {
        ASSERT_GE(ConfigLocations[k], 0) << k;
        EXPECT_EQ(SlotText(ConfigStrings[ConfigLocations[k]]), texts[k]) << k;
      }
    }
  }
}

}  // namespace
