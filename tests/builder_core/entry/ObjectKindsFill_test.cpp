// The object-kind table as the program's start-up leaves it: every kind
// that opens, renames and connects has the layout's or the factor
// builder's procedures, and a table nobody filled stops the Build menu.
#include <gtest/gtest.h>

#include "builder_core/entry/ObjectKinds.h"

namespace {

TEST(ObjectKindsFillTest, EveryKindWithWindowsHasItsProcedures) {
  for (const ObjectWindowRec& row : objProcRecs) {
    if (row.type == 0) break;
    if (row.icon == kUnknownObjectIcon) continue;
    SCOPED_TRACE(testing::Message() << "kind " << row.type << ", icon " << row.icon);
    EXPECT_NE(row.OpenProc, nullptr);
    if (row.type == trashInScript) continue;
    EXPECT_NE(row.ChangeNameProc, nullptr);
    EXPECT_NE(row.ConnectProc, nullptr);
    if (row.hasAttribs) {
      EXPECT_NE(row.AttribsProc, nullptr);
    }
  }
  EXPECT_EQ(objectKindsSet, kLayoutKindsSet | kFactorKindsSet);
}

TEST(ObjectKindsFillDeathTest, ATableNobodyFilledStopsTheBuildMenu) {
  EXPECT_DEATH(
      {
        objectKindsSet = kLayoutKindsSet;
        DoBuildObject(factorsInScript);
      },
      "objProcRecs");
}

}  // namespace
