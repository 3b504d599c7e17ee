// Attributes looked up by name in an entry with many of them, against a
// plain walk of its attributes, over random adds, deletes, renames, undos
// and redos: the lookup files such entries' attributes by name, and every
// one of those changes has to leave it finding what the walk finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "script/edit/editing/EditFixture.h"

namespace edit_test {
namespace {

class AttribIndexTest : public EditTest {
 protected:
  void TearDown() override {
    while (changesStackIndex >= 0) {
      changesStack[changesStackIndex < kChangesStackSize ? changesStackIndex : 0] = ChangesRecord{nullptr};
      changesStackIndex--;
    }
    EditTest::TearDown();
  }
  // What `E>>name` is by a walk of E's attributes in order, an '@' attribute
  // standing for the attributes of P.
  static EntryType* WalkFinds(const std::string& name) {
    EntryRef* e = Ref("E");
    if (!e || !e->entry->attribs) return nullptr;
    for (EntryType** a = e->entry->attribs; *a; a++) {
      if ((*a)->name && stricmp_2((*a)->name, name.c_str()) == 0) return *a;
      if ((*a)->name && (*a)->name[0] == '@') {
        EntryRef* p = Ref("P");
        for (EntryType** b = p ? p->entry->attribs : nullptr; b && *b; b++)
          if ((*b)->name && stricmp_2((*b)->name, name.c_str()) == 0) return *b;
      }
    }
    return nullptr;
  }
};

TEST_F(AttribIndexTest, LookupsAgreeWithAWalkOverRandomEditsUndosAndRedos) {
  Strings lines = {"P:: p", "\tShared: from P", "\tOnlyP: q", "E:: e"};
  for (int i = 0; i < 24; i++) {
    lines.push_back("\tA" + std::to_string(i) + ": " + std::to_string(i));
    if (i == 10) lines.push_back("\t@base: P");
  }
  lines.push_back("\tShared: from E");
  OpenLines(lines);
  ASSERT_NE(Ref("E>>OnlyP"), nullptr) << "the '@' attribute reaches P";

  Strings names = {"Shared", "OnlyP", "@base", "Missing", "a3", "A3"};
  for (int i = 0; i < 32; i++) names.push_back("A" + std::to_string(i));
  std::mt19937 random(104);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::vector<ChangesRecord> undos;
  std::vector<ChangesRecord> redos;
  for (int step = 0; step < 300; step++) {
    const std::string& name = names[pick(names.size())];
    const std::string& other = names[pick(names.size())];
    const int op = static_cast<int>(pick(100));
    std::string what;
    if ((op < 15 && !undos.empty()) || (op < 25 && !redos.empty() && op >= 15)) {
      const bool undo = op < 15;
      what = undo ? "undo" : "redo";
      std::vector<ChangesRecord>& from = undo ? undos : redos;
      ChangesRecord redo = UndoChangesWithRedo(from.back());
      from.pop_back();
      (undo ? redos : undos).push_back(redo);
    } else if (undos.size() < 8) {
      ChangesRecord changes = NewChangesRecord();
      StartRememberingChanges(changes);
      if (op < 55) {
        what = "add " + name;
        LocateOrCreateAttrib(Ref("E"), name.c_str());
      } else if (op < 80) {
        what = "delete " + name;
        KillAttribType(Ref("E"), name.c_str());
      } else {
        what = "rename " + name + " to " + other;
        std::string from = name;
        std::string to = other;
        ChangeAttribName(Ref("E"), from.data(), to.data());
      }
      StopRememberingChanges(changes);
      undos.push_back(changes);
      for (ChangesRecord r : redos) DisposeChanges(r);
      redos.clear();
    } else {
      what = "undo";
      UndoChanges(undos.back());
      undos.pop_back();
    }
    for (const std::string& n : names) {
      EntryRef* found = LocateAttrib(Ref("E"), n.c_str());
      EXPECT_EQ(found ? found->entry : nullptr, WalkFinds(n)) << "step " << step << " after " << what << ": " << n;
    }
    if (HasFailure()) break;
  }
  for (ChangesRecord r : undos) DisposeChanges(r);
  for (ChangesRecord r : redos) DisposeChanges(r);
}

}  // namespace
}  // namespace edit_test
