// The attributes window's title: the kind's word added unless the name
// holds it, "Parameters" for an action, and the lozenge when edits go
// into factor-table cells.
#include "builder_core/attributes/AttributesWindowTitle.h"

#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/HierarchyFixture.h"

namespace {

using hier_test::HierTest;

std::string Title(const AttribWindow& aw) {
  char title[256];
  MakeAttribsTitle(&aw, title);
  return title;
}

TEST_F(HierTest, AttribsTitlesNameTheKindAndMarkWritesIntoCells) {
  OpenExperiment({}, {"Red:: 1", "RedStimulus:: 1", "Tone:: 1"});
  const std::string attributes = BuilderString(_str_ATTRIBUTES);
  const std::string stimulus = BuilderString(_str_STIMULUS), event = BuilderString(_str_EVENT);
  struct Case {
    const char* object;
    bool stimulus, action;
    SInt32 objType;
    std::string want;
  };
  const Case cases[] = {
      {"B1", false, false, 181, "B1 " + attributes},
      {"Red", true, false, 0, "Red " + stimulus + " " + attributes},
      {"RedStimulus", true, false, 0, "RedStimulus " + attributes},  // the name holds the word
      {"Tone", false, false, 0, "Tone " + event + " " + attributes},
      {"Tone", false, true, 0, "Tone Parameters"},
  };
  for (const Case& c : cases) {
    AttribWindow aw{};
    aw.ref = Ref(c.object);
    aw.stimulus = c.stimulus;
    aw.action = c.action;
    aw.actionish = c.action;
    aw.objType = c.objType;
    EXPECT_EQ(Title(aw), c.want) << c.object;
  }

  // A path to the object's own values, and one through a table.
  HierRec* own = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
  AttribWindow aw{};
  aw.ref = Ref("Ev");
  aw.hrec = own;
  EXPECT_EQ(Title(aw), "Ev " + event + " " + attributes);
  HierRec* table = EventThroughTable();
  ChooseCells(table, {{"A"}});
  aw.hrec = table;
  const std::string cells = Title(aw);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(static_cast<unsigned char>(cells[0]), 0xD7) << "edits go into the cells";
  EXPECT_EQ(cells.substr(1), " Ev " + event + " " + attributes);
  TossHierarchy(own);
  TossHierarchy(table);
}

}  // namespace
