// Entry indexes and their slots through random insertions, deletions,
// undos and redos: every slot's index agrees with a plain search of
// `ConfigLocations`, every live index names a slot that names it back, and
// every entry of the text is found where it stands.
#include <gtest/gtest.h>

#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "script/edit/editing/EditFixture.h"
#include "script/read/EntryStrings.h"

namespace edit_test {
namespace {

// Random insertions, deletions, undos and redos run over a small script of blocks, and after each
// step the fixture's checks compare the index tables with the text. A record leaves the undo or
// redo list when it is replayed, and the record handed back goes on the other list. The checks go
// both ways, from slot to index and from index to slot, and then look every defined name up with
// GetLine.
class EntryPlacesTest : public EditTest {
 protected:
  void TearDown() override {
    // A test cut short may leave records open. A level past the array has no slot of its own, so
    // the write goes to slot 0 instead.
    while (changesStackIndex >= 0) {
      changesStack[changesStackIndex < kChangesStackSize ? changesStackIndex : 0] = ChangesRecord{nullptr};
      changesStackIndex--;
    }
    EditTest::TearDown();
  }

  // The index of `slot` by searching every index, the highest first.
  static SInt16 SearchedIndex(SInt16 slot) {
    // Indexes run from 1, which leaves 0 to mean that no index names the slot.
    for (SInt16 k = NumConfigLocations; k >= 1; k--)
      if (ConfigLocations[k] == slot) return k;
    return 0;
  }

  // The names the text defines, in slot order.
  static std::vector<std::string> NamesInText() {
    std::vector<std::string> names;
    for (SInt16 slot = 0; slot < NumConfigStrings; slot++) {
      const char* s = ConfigStrings[slot];
      if (!IsConfigString(s) || s[0] == '#') continue;
      const char* colon = std::strstr(s, "::");
      if (colon) names.emplace_back(s, colon);
    }
    return names;
  }

  static void ExpectIndexesAgree() {
    for (SInt16 slot = 0; slot < NumConfigStrings; slot++)
      ASSERT_EQ(LocationToIndex(slot), SearchedIndex(slot)) << slot;
    for (SInt16 k = 1; k <= NumConfigLocations; k++) {
      SInt16 slot = ConfigLocations[k];
      if (slot < 0) continue;
      ASSERT_LT(slot, NumConfigStrings) << k;
      ASSERT_EQ(LocationToIndex(slot), k) << k;
    }
    for (const std::string& name : NamesInText()) {
      std::string key = name;
      SInt32 offset = 0;
      SInt16 k = GetLine(key.data(), nullptr, &offset);
      ASSERT_GT(k, 0) << name;
      // The two colons are compared too: a lookup of N1 that landed on N12 would give "N12:" and
      // fail.
      ASSERT_EQ(std::string(ConfigStrings[ConfigLocations[k]]).substr(0, name.size() + 2), name + "::") << name;
    }
  }
};

TEST_F(EntryPlacesTest, IndexesAgreeWithASearchThroughEditsUndosAndRedos) {
  Strings lines;
  for (int i = 0; i < 40; i++) {
    if (i % 10 == 0) lines.push_back("#> Block" + std::to_string(i / 10));
    lines.push_back("E" + std::to_string(i) + ":: " + std::to_string(i));
  }
  OpenLines(lines);
  ExpectIndexesAgree();

  std::mt19937 rng{20261228};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::vector<ChangesRecord> undos;
  std::vector<ChangesRecord> redos;
  int serial = 0;
  for (int step = 0; step < 400; step++) {
    SCOPED_TRACE(step);
    size_t what = pick(10);
    if (what < 6) {
      ChangesRecord changes = NewChangesRecord();
      StartRememberingChanges(changes);
      std::vector<std::string> names = NamesInText();
      // With fewer than five names a picked deletion becomes an insertion, so the pick below never
      // runs on an empty list.
      if (what < 3 || names.size() < 5) {
        ++serial;
        std::string def = "N" + std::to_string(serial) + ":: " + std::to_string(serial) + "\r\r";
        std::string block = "Block" + std::to_string(pick(5));  // Block4 is none: the end
        InsertEntryAs(def.c_str(), block.c_str());
      } else {
        std::string name = names[pick(names.size())];
        DeleteEntry(name.data());
      }
      StopRememberingChanges(changes);
      undos.push_back(changes);
      // A new edit moves the script away from the state the redo records apply to.
      for (ChangesRecord& r : redos) DisposeChanges(r);
      redos.clear();
    } else if (what < 8 && !undos.empty()) {
      ChangesRecord redo = UndoChangesWithRedo(undos.back());
      undos.pop_back();
      redos.push_back(redo);
    } else if (!redos.empty()) {
      // A picked undo with nothing to undo also comes here.
      ChangesRecord again = UndoChangesWithRedo(redos.back());
      redos.pop_back();
      undos.push_back(again);
    }
    // An ASSERT inside the helper leaves only the helper; this wrapper ends the test at the first
    // bad step.
    ASSERT_NO_FATAL_FAILURE(ExpectIndexesAgree());
  }
  for (ChangesRecord& r : undos) DisposeChanges(r);
  for (ChangesRecord& r : redos) DisposeChanges(r);
}

}  // namespace
}  // namespace edit_test
