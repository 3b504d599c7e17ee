// A seeded random sequence of crossing edits, each one recorded step:
// after every step the script matches a plain model of the sets and their
// lists, and undoing then redoing the step gives the text byte for byte.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/TableAttributes.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using edit_test::Strings;

// The sets as the builder means them.
struct Model {
  // Factors stand in one flat list in set order, so a set owns no list of its own, just the next
  // run of factors as long as its count.
  Strings factors;
  // After Balance the counts add up to the number of factors. Between an edit and Balance they may
  // be off by one or more, and Balance settles the difference.
  std::vector<int> sets;
  Strings types, names;

  // Adds up the counts until the running total passes pos. With sets 2 2, position 2 fails 2 < 2
  // and passes 2 < 4, giving set 1. A position past all counted factors gives -1.
  int SetOf(int pos) const {
    int total = 0;
    for (size_t s = 0; s < sets.size(); s++)
      if (pos < (total += sets[s])) return static_cast<int>(s);
    return -1;
  }
  int Start(int set) const {
    int total = 0;
    for (int s = 0; s < set; s++) total += sets[static_cast<size_t>(s)];
    return total;
  }
  // The consistency pass: counts cut to the factors, surplus sets dropped
  // with their tokens, the factors left over a new set.
  void Balance() {
    // The factors not yet claimed by a set, going from left to right.
    int r = static_cast<int>(factors.size());
    std::vector<int> kept;
    Strings keptTypes, keptNames;
    for (size_t i = 0; i < sets.size(); i++) {
      // Only a set that wants factors and finds none is dropped. A count of zero would be kept,
      // since it asks for nothing.
      if (r == 0 && sets[i] > 0) continue;
      kept.push_back(std::min(sets[i], r));
      r -= kept.back();
      if (i < types.size()) keptTypes.push_back(types[i]);
      if (i < names.size()) keptNames.push_back(names[i]);
    }
    // With five factors and sets 2 2, one is left over and the sets become 2 2 1.
    if (r > 0) kept.push_back(r);
    sets = kept;
    types = keptTypes;
    names = keptNames;
    types.resize(sets.size(), "Norm");
    // New names start from the count of names plus one and skip those in use. With names 1 and 3
    // and a third set to name, 3 is taken, so the set becomes 4.
    int next = static_cast<int>(names.size()) + 1;
    while (names.size() < sets.size()) {
      while (std::find(names.begin(), names.end(), std::to_string(next)) != names.end()) next++;
      names.push_back(std::to_string(next));
    }
  }
  void DropSet(int s) {
    // Start and the count are read from sets, so the factors must go before the set's count does.
    const int start = Start(s);
    factors.erase(factors.begin() + start, factors.begin() + start + sets[static_cast<size_t>(s)]);
    sets.erase(sets.begin() + s);
    types.erase(types.begin() + s);
    names.erase(names.begin() + s);
  }
};

class CrossingSequenceTest : public edit_test::EditTest {
 protected:
  void TearDown() override {
    while (changesStackIndex >= 0) {
      // An index at or beyond the stack's size has no slot of its own, so slot 0 is cleared in its
      // place.
      changesStack[changesStackIndex < kChangesStackSize ? changesStackIndex : 0] = ChangesRecord{nullptr};
      changesStackIndex--;
    }
    EditTest::TearDown();
  }
  static EntryRef* F() { return Ref("L>>Factors"); }

  void ExpectModel(const Model& m, int step) {
    EXPECT_EQ(Values("L>>Factors"), m.factors) << "step " << step;
    Strings counts;
    for (int k : m.sets) counts.push_back(std::to_string(k));
    EXPECT_EQ(Values("L>>Factors>>Sets"), counts) << "step " << step;
    EXPECT_EQ(Values("L>>Factors>>Types"), m.types) << "step " << step;
    EXPECT_EQ(Values("L>>Factors>>SetNames"), m.names) << "step " << step;
    // The model holds no factor types, so just the length of the list can be compared.
    EXPECT_EQ(Values("L>>Factors>>FactTypes").size(), m.factors.size()) << "step " << step;
    for (size_t s = 0; s < m.sets.size(); s++) {
      const std::string latin = "L>>Factors>>" + m.names[s] + "_LatinSets";
      const bool isLatin = m.types[s] == "Latin" || m.types[s] == "LatinBlock";
      if (!isLatin) {
        EXPECT_EQ(Ref(latin), nullptr) << "step " << step << " set " << s;
        continue;
      }
      // The ";" separators are left out and both sides sorted, so this checks which factors belong
      // to the Latin set and not how they are ordered or grouped.
      Strings members;
      for (const std::string& t : Values(latin))
        if (t != ";") members.push_back(t);
      Strings want(m.factors.begin() + m.Start(static_cast<int>(s)),
                   m.factors.begin() + m.Start(static_cast<int>(s)) + m.sets[s]);
      std::sort(members.begin(), members.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(members, want) << "step " << step << " set " << s;
    }
  }
};

TEST_F(CrossingSequenceTest, RandomEditsMatchTheModelAndUndoRedoExactly) {
  OpenLines({"L::", " Factors: f1 f2 f3 f4", "  Sets:> 2 2", "  Types:> Norm Latin", "  SetNames:> 1 2",
             "  FactTypes:> Normal Normal Normal Normal"});
  Model m{{"f1", "f2", "f3", "f4"}, {2, 2}, {"Norm", "Latin"}, {"1", "2"}};
  // The opened script has no "2_LatinSets" for its Latin set, so this pass must create it before
  // the first comparison.
  UpdateCrossingInfo(F(), ci_SetNames);
  ExpectModel(m, 0);
  // The generator's numbers are fixed by the standard, and taking them with % keeps the choices
  // the same with every library, unlike the standard distributions.
  std::mt19937 rng(78);
  // The number in the next new name. It only grows, so a deleted factor's name does not come back
  // and names stay unique.
  int made = 5;
  const char* const kinds[] = {"Norm", "Between", "Latin", "LatinBlock"};
  for (int step = 1; step <= 300; step++) {
    const std::string before = Definition("L");
    ChangesRecord changes = NewChangesRecord();
    StartRememberingChanges(changes);
    const int n = static_cast<int>(m.factors.size());
    const unsigned op = rng() % 5;
    switch (op) {
      case 0: {  // a factor added at the end
        const std::string name = "f" + std::to_string(made++);
        AddATok(F(), -1, 0, const_cast<char*>(name.c_str()));
        UpdateCrossingInfo(F(), ci_SetNames | ci_FactTypes);
        // The model gives the factor no set here. Balance finds it left over and makes a set of
        // one.
        m.factors.push_back(name);
        break;
      }
      case 1:  // a set grows by the factor after it
        if (n > 0) {
          const int pos = static_cast<int>(rng() % n);
          IncrementSetFor(F(), static_cast<short>(pos));
          UpdateCrossingInfo(F(), 0);
          // Raising the count is enough: Balance takes the factor from the sets behind. Growing
          // the first of 2 2 gives 3 2, then 3 1, while growing the last gives 2 3 and is cut back
          // to 2 2.
          m.sets[static_cast<size_t>(m.SetOf(pos))]++;
        }
        break;
      case 2:  // a factor's set shrinks
        if (n > 0) {
          const int pos = static_cast<int>(rng() % n);
          const int s = m.SetOf(pos);
          // A true result means the set itself went, and its factors with it. Otherwise the later
          // sets shift: 2 2 shrunk at the first gives 1 2 1, with f2 and f3 now together and f4 in
          // a new set.
          if (DecrementSetFor(F(), static_cast<short>(pos))) {
            m.DropSet(s);
          } else {
            m.sets[static_cast<size_t>(s)]--;
          }
          UpdateCrossingInfo(F(), 0);
        }
        break;
      case 3:  // a set's crossing changes
        if (!m.sets.empty()) {
          const int s = static_cast<int>(rng() % m.sets.size());
          const char* kind = kinds[rng() % 4];
          SetCrossingType(F(), static_cast<short>(s), CrossingTypeFromString(kind));
          UpdateCrossingInfo(F(), 0);
          m.types[static_cast<size_t>(s)] = kind;
        }
        break;
      default:  // a set goes with its factors
        // The last set is kept, so such a step records no edit and its undo must change nothing.
        if (m.sets.size() > 1) {
          const int s = static_cast<int>(rng() % m.sets.size());
          DeleteFactorSet(F(), static_cast<short>(s), 1);
          UpdateCrossingInfo(F(), 0);
          m.DropSet(s);
        }
        break;
    }
    // Recording stops after the consistency pass, so that undo takes back the lists it rewrote
    // along with the edit.
    StopRememberingChanges(changes);
    m.Balance();
    ExpectModel(m, step);
    const std::string after = Definition("L");
    // Undoing gives back a record of the undo, and undoing that one is the redo. The record from
    // the redo is the one disposed of here.
    ChangesRecord redo = UndoChangesWithRedo(changes);
    EXPECT_EQ(Definition("L"), before) << "undo of step " << step;
    ChangesRecord again = UndoChangesWithRedo(redo);
    EXPECT_EQ(Definition("L"), after) << "redo of step " << step;
    DisposeChanges(again);
    // Later steps start from the state this one left, so after a mismatch they would just repeat
    // it.
    if (HasFailure()) break;
  }
}

}  // namespace
