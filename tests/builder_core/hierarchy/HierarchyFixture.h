// A small experiment for the hierarchy tests: an experiment of two blocks,
// two trial types (T2 a table template with a "CrossingValues" store) and
// one event in both trial types, with the builder data entry recording
// every object's type and owners.
#pragma once

#include <string>
#include <vector>

#include "builder_core/hierarchy/BuilderCounters.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/hierarchy/TestCellServer.h"
#include "script/edit/editing/EditFixture.h"

namespace hier_test {

using edit_test::Strings;

class HierTest : public edit_test::EditTest {
 protected:
  // The experiment, with `cells` inside T2's "CrossingValues", `entries`
  // after the event and `data` inside the builder data entry.
  void OpenExperiment(const Strings& cells = {}, const Strings& entries = {}, const Strings& data = {}) {
    Strings lines = {"Exp::",           "\tBlocks: B1 B2",  "\tColor: grey",     "B1::", "\tTrialTypes: T1 T2",
                     "\tTempo: 3",      "B2::",             "\tTrialTypes: T2",  "T1::", "\tEvents: Ev",
                     "T2::",            "\tEvents: Ev",     "\tFactorTable: x",  "\tCrossingValues:"};
    lines.insert(lines.end(), cells.begin(), cells.end());
    lines.insert(lines.end(), {"Ev::", "\tDuration: 1000"});
    lines.insert(lines.end(), entries.begin(), entries.end());
    const Strings rest = {"BuilderData::",
                          "\tExp:",
                          "\t\tObjectType:> Experiment",
                          "\tB1:",
                          "\t\tObjectType:> Block",
                          "\t\tLinks:> Exp",
                          "\tB2:",
                          "\t\tObjectType:> Block",
                          "\t\tLinks:> Exp",
                          "\tT1:",
                          "\t\tObjectType:> TrialType",
                          "\t\tLinks:> B1",
                          "\tT2:",
                          "\t\tObjectType:> TrialType",
                          "\t\tLinks:> B1 B2",
                          "\tEv:",
                          "\t\tObjectType:> Event",
                          "\t\tLinks:> T1 T2"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    lines.insert(lines.end(), data.begin(), data.end());
    OpenLines(lines);
  }

  static std::vector<std::string> Names(HierLink* chain) {
    std::vector<std::string> out;
    char name[256];
    for (HierLink* l = chain; l; l = l->next) out.emplace_back(GetEntryName(name, l->ref) ? name : "?");
    return out;
  }

  static std::string PathOf(EntryRef* ref) { return ref ? BuildExtendedName(ref) : "<null>"; }

  void Reopen() {
    Close(opened.back());
  }

  // Cells as the grid hands them: each a list of names.
  static void ChooseCells(HierRec* hrec, const std::vector<std::vector<std::string>>& cells) {
    TestGrid grid{nullptr, nullptr, 0, cells};
    ZYMList names = nullptr, recs = nullptr;
    TestGridLists(&grid, &names, &recs);
    if (hrec->outputNameList) KillList(hrec->outputNameList);
    if (hrec->outputs) KillList(hrec->outputs);
    hrec->outputNameList = names;
    hrec->outputs = recs;
  }

  // The event's path through T2, pointed at T2's table.
  HierRec* EventThroughTable() {
    HierRec* hrec = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
    FreeHierLinks(hrec->up);
    hrec->up = NewHierLink(Ref("T2"), 0);
    hrec = GetHierarchy(Ref("Ev"), hrec, 1, nullptr);
    UpdateRedirectionEntry(hrec, hier_TableTemplate);
    return hrec;
  }
};

}  // namespace hier_test
