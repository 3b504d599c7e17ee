// A seeded random sequence of the factor-list window's actions (creating,
// dragging, crossing and access choices, deleting, renaming), each one step
// with an idle pass after it: the script and the rows match a plain model
// of the sets, and undoing then redoing the step gives the text byte for
// byte.
#include <random>

#include "FactorListFixture.h"
#include "builder_factors/factorlist/FactorNaming.h"

namespace factorlist_test {
namespace {

// counts, types and accesses run in parallel with one element for each set, and the counts add up
// to the number of factors. Each change to the model has to keep both true.
struct SetsModel {
  Strings factors;
  std::vector<int> counts, types, accesses;

  // The set and factor position a row stands for, as the rows are laid
  // out: each set's factors, then its crossing, access and separator rows;
  // a set's own rows stand for its last factor; past the end, a new set.
  std::pair<int, int> RowToSet(int row) const {
    // With counts {2, 1}, row 1 gives set 0, position 1; row 4, the separator, gives the same; row
    // 5 gives set 1, position 2; and row 9 is past the end and gives {-1, 3}.
    int first = 0, pos = 0;
    for (size_t s = 0; s < counts.size(); s++) {
      if (row < first + counts[s]) return {static_cast<int>(s), pos + row - first};
      if (row < first + counts[s] + 3) return {static_cast<int>(s), pos + counts[s] - 1};
      first += counts[s] + 3;
      pos += counts[s];
    }
    return {-1, pos};
  }
  int Rows() const { return static_cast<int>(factors.size() + 3 * counts.size()); }
  int FactorRow(int pos) const {
    int row = 0;
    for (int c : counts) {
      // The position is made relative to each set in turn: with counts {2, 1}, position 2 skips 2
      // + 3 rows, becomes 0 and gives row 5.
      if (pos < c) return row + pos;
      row += c + 3;
      pos -= c;
    }
    return -1;
  }
  // Removing a set moves the later ones down by one, so indexes taken before this call no longer
  // hold after it.
  void DropIfEmpty(int s) {
    if (counts[s] > 0) return;
    counts.erase(counts.begin() + s);
    types.erase(types.begin() + s);
    accesses.erase(accesses.begin() + s);
  }
  Strings Words(const std::vector<int>& codes, bool access) const {
    Strings out;
    for (int c : codes) {
      char word[64];
      if (access) TableAcessTypeToString(word, static_cast<short>(c));
      else StringFromCrossingType(word, static_cast<short>(c));
      out.push_back(word);
    }
    return out;
  }
  Strings Counts() const {
    Strings out;
    for (int c : counts) out.push_back(std::to_string(c));
    return out;
  }
};

class FactorListSequenceTest : public FactorListTest {
 protected:
  void Check(WindowPtr w, const SetsModel& m, int step) {
    EXPECT_EQ(Values("Blk>>Factors"), m.factors) << "step " << step;
    EXPECT_EQ(Values("Blk>>Factors>>Sets"), m.Counts()) << "step " << step;
    EXPECT_EQ(Values("Blk>>Factors>>Types"), m.Words(m.types, false)) << "step " << step;
    EXPECT_EQ(Values("Blk>>Factors>>AccessTypes"), m.Words(m.accesses, true)) << "step " << step;
    EXPECT_EQ(Rows(w), m.Rows()) << "step " << step;
  }
};

TEST_F(FactorListSequenceTest, RandomActionsMatchAModelAndUndoRedoExactly) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  ASSERT_NE(w, nullptr);
  SetsModel m{{"a", "b", "c"}, {2, 1}, {1, 1}, {8, 8}};
  // The seed is fixed and the remainder is taken by hand instead of through a standard
  // distribution, whose results may differ between libraries, so each run makes the same choices.
  std::mt19937 rng(20261228);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Between and Latin are left out, as choosing them opens a further window, and so is Omit, whose
  // sets refuse moves.
  const short crossings[] = {cross_Norm, cross_Use, cross_UseReset, cross_Static, cross_NormBlock};
  const short accessCodes[] = {1, 2, 3, 4, 5, 6, 8};
  int renames = 0;
  for (int step = 0; step < 80; step++) {
    // Only these two entries are compared, because the factors' own entries change their names and
    // number as the sequence runs.
    const Strings texts = {"Blk", "BuilderData"};
    const std::string before = ScriptText(texts);
    const int action = m.factors.empty() ? 0 : pick(5);
    if (action == 0) {
      CreateNewListItem(w, ft_Free);
      // The program picks the new factor's name, so the model takes it over from the script.
      m.factors.push_back(Values("Blk>>Factors").back());
      m.counts.push_back(1);
      m.types.push_back(cross_Norm);
      m.accesses.push_back(access_Factor);
    } else if (action == 1) {
      const int pos = pick(static_cast<int>(m.factors.size()));
      const int from = m.FactorRow(pos);
      // One more than the last row can be drawn, which stands for a drop past the end.
      const int target = pick(m.Rows() + 1);
      auto [fromSet, fromPos] = m.RowToSet(from);
      auto [toSet, toPos] = m.RowToSet(target);
      StartScriptUndoable(D(w), "Move");
      RearrangeFactors(D(w), static_cast<short>(from), static_cast<short>(target));
      EndScriptUndoable();
      // The target set is counted up before the source set is dropped, since dropping shifts the
      // indexes. A lone factor dropped past the end thus trades its set for a fresh one: {2, 1}
      // becomes {2, 1, 1}, then {2, 0, 1}, then {2, 1}, with the last set back at Norm and Factor.
      if (fromSet != toSet) {
        if (toSet < 0) {
          m.counts.push_back(1);
          m.types.push_back(cross_Norm);
          m.accesses.push_back(access_Factor);
        } else {
          m.counts[toSet]++;
        }
        m.counts[fromSet]--;
        m.DropIfEmpty(fromSet);
      }
      if (fromPos != toPos) {
        const std::string name = m.factors[fromPos];
        m.factors.erase(m.factors.begin() + fromPos);
        // Past the end toPos equals the old size, one too many once the factor is taken out: of
        // three factors, position 3 is cut to 2 and appends.
        m.factors.insert(m.factors.begin() + std::min<int>(toPos, static_cast<int>(m.factors.size())), name);
      }
    } else if (action == 2 || action == 3) {
      const int s = pick(static_cast<int>(m.counts.size()));
      ListWindowData* d = Data(w);
      std::vector<short> kinds(m.types.begin(), m.types.end()), access(m.accesses.begin(), m.accesses.end());
      if (action == 2) kinds[s] = m.types[s] = crossings[pick(5)];
      else access[s] = m.accesses[s] = accessCodes[pick(7)];
      // Both lists are emptied and written anew for all sets, then UpdateSetTypes takes them from
      // the window's data to the script.
      zeroinf(d->types);
      zeroinf(d->accesses);
      for (short k : kinds) infaddint(d->types, k);
      for (short a : access) infaddint(d->accesses, a);
      StartScriptUndoable(D(w), action == 2 ? "Crossing" : "AccessType");
      UpdateSetTypes(d);
      EndScriptUndoable();
    } else if (pick(2) == 0) {
      const int pos = pick(static_cast<int>(m.factors.size()));
      Select(w, static_cast<short>(m.FactorRow(pos)));
      Edit(w, edit_Clear);
      // The set has to be found before the model changes, as the row numbers depend on its counts.
      auto [set, p] = m.RowToSet(m.FactorRow(pos));
      (void)p;
      m.factors.erase(m.factors.begin() + pos);
      m.counts[set]--;
      m.DropIfEmpty(set);
    } else {
      const int pos = pick(static_cast<int>(m.factors.size()));
      std::string oldName = m.factors[pos], newName = "r" + std::to_string(++renames);
      StartScriptUndoable(D(w), "Rename");
      RenameFactor(Ref(oldName), oldName.data(), newName.data());
      EndScriptUndoable();
      m.factors[pos] = newName;
    }
    // The idle pass brings the rows in line with the script before they are counted.
    ListBackground(w);
    Check(w, m, step);
    const std::string after = ScriptText(texts);
    // A choice of what a set already has changes nothing and makes no step.
    if (after == before) continue;
    DoScriptUndo(D(w));
    EXPECT_EQ(ScriptText(texts), before) << "undo of step " << step << " (action " << action << ")";
    // A second call takes back the undo itself, so the same function serves as redo.
    DoScriptUndo(D(w));
    EXPECT_EQ(ScriptText(texts), after) << "redo of step " << step << " (action " << action << ")";
    ListBackground(w);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace factorlist_test
