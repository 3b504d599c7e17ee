// The resident modules' mains as start-up leaves them, and a registration
// whose main nobody set.
#include <gtest/gtest.h>

#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/RegistrationTables.h"

namespace {

TEST(ResidentMainsTest, EveryResidentModuleHasItsMainAfterStartUp) {
  int rows = 0;
  for (const QORXResidentMain* r = ResidentQORXMains; r->name; ++r, ++rows) EXPECT_NE(r->main, nullptr) << r->name;
  EXPECT_EQ(rows, 6);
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

}  // namespace
