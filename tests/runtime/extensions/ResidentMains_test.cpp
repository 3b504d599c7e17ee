// The resident modules' mains as start-up leaves them, and a registration
// whose main nobody set.
#include <gtest/gtest.h>

#include <initializer_list>

#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/RegistrationTables.h"

namespace {

TEST(ResidentMainsTest, EveryResidentModuleHasItsMainAfterStartUp) {
  int rows = 0;
  for (const QORXResidentMain* r = ResidentQORXMains; r->name; ++r, ++rows) EXPECT_NE(r->main, nullptr) << r->name;
  EXPECT_EQ(rows, 6);
}

TEST(ResidentMainsTest, EveryBuiltInRowHasItsMainAfterStartUp) {
  for (const QORXTestingEntry* table : {TestingQORXs, InCodeQORXs})
    for (const QORXTestingEntry* row = table; row->name; ++row) EXPECT_NE(row->proc, nullptr) << row->name;
}

TEST(ResidentMainsDeathTest, BindingAModuleWhoseMainNobodySetStopsWithItsName) {
  EXPECT_DEATH(
      {
        SetResidentQORXMain("Tobii", nullptr);
        LogicalAddress connID = nullptr;
        QORXMain main = nullptr;
        GetQORXFragment(nullptr, 0, "Tobii", &connID, &main);
      },
      "Tobii");
  EXPECT_DEATH(SetResidentQORXMain("NoSuchModule", nullptr), "NoSuchModule");
}

TEST(ResidentMainsDeathTest, ReadingABuiltInRowWhoseMainNobodySetStopsWithItsName) {
  EXPECT_DEATH(
      {
        SetBuiltInQORXMain("Picture", nullptr);
        ReadAvailableQorExtensions();
      },
      "Picture\\(PCTR\\)");
  // A first name must match whole: "Pict" is no row's.
  EXPECT_DEATH(SetBuiltInQORXMain("Pict", nullptr), "Pict");
}

}  // namespace
