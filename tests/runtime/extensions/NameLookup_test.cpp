// Name lookups answer what a scan of the registry in order would: the
// first record whose name is equal with 'a'..'z' folded, after every change
// of the registrations.
#include <string>
#include <vector>

#include "ExtensionTestSupport.h"
#include "foundations/lists/StringUtils.h"

namespace {

using NameLookupTest = ExtensionTest;

// The scan the lookup replaces.
SInt32 ScannedID(const char* name) {
  if (!Extensions) return 0;
  FrozenExtensions frozen;
  for (SInt16 i = 0; i < Extensions->count; ++i)
    if (stricmp_2(QORXAt(i)->name, name) == 0) return QORXAt(i)->ID;
  return 0;
}

std::vector<std::string> Spellings(const std::string& name) {
  std::string lower = name, upper = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return {name, lower, upper};
}

TEST_F(NameLookupTest, EveryRegisteredNameInAnyCaseFindsItsFirstRecord) {
  Build({{"Same(AAAA)", ModuleMain<0>}, {"SAME(BBBB)", ModuleMain<1>}, {"Br{ce(BRCE)", ModuleMain<2>}});
  ASSERT_TRUE(Extensions);
  std::vector<std::string> names;
  {
    FrozenExtensions frozen;
    for (SInt16 i = 0; i < Extensions->count; ++i) names.push_back(QORXAt(i)->name);
  }
  ASSERT_GT(names.size(), 50u);
  for (const std::string& name : names)
    for (const std::string& spelling : Spellings(name))
      EXPECT_EQ(QORXNameToID(spelling.c_str()), ScannedID(spelling.c_str())) << spelling;
  EXPECT_EQ(QORXNameToID("same"), SInt32('AAAA')) << "the first of two records of one name";
  struct Miss {
    const char* name;
  };
  for (const Miss& m : {Miss{"BR[CE"}, Miss{"Sam"}, Miss{"Samee"}, Miss{""}, Miss{"Same "}}) {
    EXPECT_EQ(QORXNameToID(m.name), 0) << m.name;
    EXPECT_EQ(GetQORXError(), pe_unknown) << m.name;
  }
  EXPECT_EQ(QORXNameToID("br{CE"), SInt32('BRCE')) << "only letters fold";
}

TEST_F(NameLookupTest, LookupsFollowRegistrationsAddedAndForgotten) {
  ReadAvailableQorExtensions();
  const SInt32 key = QORXNameToID("Key");
  ASSERT_NE(key, 0);
  EXPECT_EQ(QORXNameToID("Latecomer"), 0);

  // A testing row added now goes before the others and is found first.
  qorx_test::AddTestingQORX("KEY(KEYX:IDEV)", ModuleMain<0>);
  qorx_test::AddTestingQORX("Latecomer(LATE)", ModuleMain<1>);
  EXPECT_EQ(QORXNameToID("key"), SInt32('KEYX'));
  EXPECT_EQ(QORXNameToID("LATECOMER"), SInt32('LATE'));
  EXPECT_EQ(QORXNameToID("latecomer"), ScannedID("latecomer"));

  // A new registry forgets the rows and the map with it.
  qorx_test::ResetQORXs();
  EXPECT_EQ(QORXNameToID("Key"), 0);
  ReadAvailableQorExtensions();
  EXPECT_EQ(QORXNameToID("Key"), key);
  EXPECT_EQ(QORXNameToID("Latecomer"), 0);
}

}  // namespace
