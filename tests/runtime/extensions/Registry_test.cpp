// The extension registry: registration strings, lookups and their order,
// duplicate warnings, the life of a module (one 'INIT' and one 'DINI' per
// module code), holds and purges, and registrations from resource files.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ExtensionTestSupport.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "stimuli/movie/MovieDevice.h"

namespace {

using RegistryTest = ExtensionTest;

// The records in registry order, as (name, ID, groups).
struct Parsed {
  // Copied out of the record, so a test can still compare it after the registry has been reset or
  // changed.
  std::string name;
  SInt32 ID;
  std::vector<SInt32> groups;
  SInt16 source;
  // For a registration from a table this is the number its template gave. For one from a resource
  // file it packs the file reference in the upper 16 bits and the resource ID in the lower 16.
  SInt32 srcID;
};
// Takes a snapshot in registry order, and an empty one when there is no registry yet. The freeze
// spans the whole loop because the pointers from QORXAt are read inside it; nothing in the result
// points back into the registry.
std::vector<Parsed> AllRecords() {
  std::vector<Parsed> out;
  if (!Extensions) return out;
  FrozenExtensions frozen;
  for (SInt16 i = 0; i < Extensions->count; ++i) {
    const QORX* rec = QORXAt(i);
    Parsed p{rec->name, rec->ID, {}, rec->source, rec->srcID};
    // The group list ends at a 0 and may be null for a record without groups; both cases leave the
    // vector empty.
    for (const SInt32* g = rec->groups; g && *g; ++g) p.groups.push_back(*g);
    out.push_back(p);
  }
  return out;
}

// Makes the record that StringToQORXRecords takes the shared fields from. The braces zero the
// rest, so there is no code, entry point or group yet, and secured is -1, the value of a module
// that is not loaded; 0 would mean loaded without a hold.
QORX Template(SInt32 srcID) {
  QORX t{};
  t.source = TEST_TABLE;
  t.srcID = srcID;
  t.secured = -1;
  return t;
}

TEST_F(RegistryTest, EveryAlternativeBecomesARecordOfOneModule) {
  QORX t = Template(5);
  // The result is the number of records made, one for each alternative between slashes.
  EXPECT_EQ(StringToQORXRecords("Factor(FACT:ACTN)/Barbecue(BBQ )/Factor2(FAC2)", &t), 3);
  std::vector<Parsed> recs = AllRecords();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].name, "Factor");
  EXPECT_EQ(recs[0].ID, SInt32('FACT'));
  EXPECT_EQ(recs[0].groups, std::vector<SInt32>{'ACTN'});
  EXPECT_EQ(recs[1].name, "Barbecue");
  // The blank is part of the ID: 'BBQ ' has four characters like the others.
  EXPECT_EQ(recs[1].ID, SInt32('BBQ '));
  EXPECT_TRUE(recs[1].groups.empty());
  EXPECT_EQ(recs[2].name, "Factor2");
  EXPECT_TRUE(recs[2].groups.empty());
  // The template's srcID reaches all three records, which ties the alternatives to the one
  // registration they came from.
  for (const Parsed& p : recs) EXPECT_EQ(p.srcID, 5) << p.name;
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(RegistryTest, IDsAreAnyFourCharactersAndGroupsBelongToTheirAlternative) {
  QORX t = Template(0);
  // A colon after the ID starts the groups and commas separate them. The slash ends the list, so
  // DCOD and XRES stay with Field and do not run on into Positions.
  StringToQORXRecords("SubjectNumAndGroup(SN&G)/Field(STD_:DCOD,XRES)/Positions(POS )", &t);
  std::vector<Parsed> recs = AllRecords();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].ID, SInt32('SN&G'));
  EXPECT_EQ(recs[1].ID, SInt32('STD_'));
  EXPECT_EQ(recs[1].groups, (std::vector<SInt32>{'DCOD', 'XRES'}));
  EXPECT_EQ(recs[2].ID, SInt32('POS '));
  EXPECT_TRUE(recs[2].groups.empty());
}

TEST_F(RegistryTest, MalformedAlternativesAreRefusedWithAWarningAndTheRestIsRead) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
    size_t warnings;
  };
  // A record keeps 31 characters of a name. Of these 40 the last 9 are dropped, without a warning,
  // and the ID after the parenthesis is still read.
  const std::string longName(40, 'n');
  const std::string longText = longName + "(LONG)";
  // Needs a name of its own, since the table below keeps the pointer from c_str() and a temporary
  // would be gone before the loop.
  const Case cases[] = {
      {"NoParen", {}, 1},
      {"Short(AB)", {}, 1},
      {"(ABCD)", {}, 1},
      {"Good(GOOD)/Bad/Also(ALSO)", {"Good", "Also"}, 1},
      {"One(ONE )/", {"One"}, 0},
      {"Open(OPEN", {"Open"}, 0},
      {longText.c_str(), {std::string(31, 'n')}, 0},
  };
  // A bad alternative costs one warning and reading goes on after the next slash:
  // "Good(GOOD)/Bad/Also(ALSO)" gives Good and Also. Nothing after a last slash is no alternative
  // and no error, and a closing parenthesis may be absent at the end of the string.
  for (const Case& c : cases) {
    qorx_test::ResetQORXs();
    messages.clear();
    QORX t = Template(0);
    StringToQORXRecords(c.text, &t);
    std::vector<std::string> names;
    for (const Parsed& p : AllRecords()) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.text;
    ASSERT_EQ(messages.count(), c.warnings) << c.text;
    for (const CapturedMessage& m : messages.all()) {
      EXPECT_EQ(m.header, "QORX Warning");
      EXPECT_EQ(m.icon, 7);
    }
  }
}

TEST_F(RegistryTest, AGroupCutShortByTheEndOfTheStringIsDropped) {
  QORX t = Template(0);
  // Only two characters of the second group come before the end. The record and its complete first
  // group are kept.
  StringToQORXRecords("Grp(GRP :IDEV,AC", &t);
  std::vector<Parsed> recs = AllRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].groups, std::vector<SInt32>{'IDEV'});
}

TEST_F(RegistryTest, TheBuiltInTablesReadWithoutWarningsAndAnswerLookups) {
  ReadAvailableQorExtensions();
  EXPECT_EQ(messages.count(), 0u) << "the two MouseState rows have one name and one ID";
  EXPECT_EQ(QORXNameToID("factor"), SInt32('FACT'));
  EXPECT_EQ(QORXNameToID("BARBECUE"), SInt32('BBQ '));
  EXPECT_EQ(QORXNameToID("SubjectNumAndGroup"), SInt32('SN&G'));
  EXPECT_EQ(QORXNameToID("Nowhere"), 0);
  EXPECT_EQ(GetQORXError(), pe_unknown);
  char name[32] = "x";
  EXPECT_EQ(QORXIDToName('STD_', name), 1);
  EXPECT_STREQ(name, "Field");
  // A failed lookup writes to the buffer too: it still holds "Field" from the call before and must
  // come back empty.
  EXPECT_EQ(QORXIDToName('none', name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(QORXInGroup('FACT', 'ACTN'), 1);
  EXPECT_EQ(QORXInGroup('BBQ ', 'ACTN'), 0);
  EXPECT_EQ(QORXInGroup('ScWn', 'ACTN'), 1);
  EXPECT_EQ(QORXInGroup('ScWn', 'IDEV'), 1);
  // The first of the two MouseState rows is the one with the group.
  EXPECT_EQ(QORXInGroup('MOSs', 'DCOD'), 1);
  EXPECT_EQ(Record("Key").source, PERM_TABLE);
  EXPECT_EQ(Record("Style").source, TEST_TABLE);
}

TEST_F(RegistryTest, TheBuilderEditorsLoadUnderEachOfTheirNames) {
  ReadAvailableQorExtensions();
  for (const char* name : {"Stimuli", "InputDevices", "SequentialAccessParams"}) {
    EXPECT_NE(QORXNameToID(name), 0) << name;
    // An ID of 0 means that the name alone selects the record; the ID of the record loaded is
    // returned.
    EXPECT_EQ(LoadQORX(name, 0), QORXNameToID(name)) << name;
  }
}

TEST_F(RegistryTest, OneModuleUnderThreeNamesIsInitialisedOnceAndDeinitialisedOnce) {
  Build({{"Factor(FACT:ACTN)/Barbecue(BBQ )/Factor2(FAC2)", ModuleMain<0>}});
  EXPECT_EQ(messages.count(), 0u) << "the same names and IDs as the in-code rows";
  TestModule& m = Module(0);
  EXPECT_EQ(LoadQORX("Barbecue", 0), SInt32('BBQ '));
  EXPECT_EQ(LoadQORX(nullptr, 'FAC2'), SInt32('FAC2'));
  EXPECT_EQ(LoadQORX("barbecue", 0), SInt32('BBQ ')) << "already loaded: nothing is sent";
  // The first load, of Barbecue, sends 'INIT' and 'FUNC'. Factor2 is another record of the running
  // module, so it gets only its own 'FUNC', and the repeated Barbecue adds nothing.
  EXPECT_EQ(m.Messages(), (std::vector<SInt32>{'INIT', 'FUNC', 'FUNC'}));
  // 'INIT' carries the ID of whichever alternative was loaded first, not that of the first in the
  // string.
  EXPECT_EQ(m.received[0].id, SInt32('BBQ '));
  EXPECT_EQ(m.received[2].id, SInt32('FAC2'));
  // Loading is tracked for each record: FACT was never asked for, so it counts as not loaded
  // although its module is running.
  EXPECT_EQ(IsQORXUnpurged('FACT'), 0);
  EXPECT_EQ(PurgeQORX('BBQ '), 1);
  // FAC2 is still loaded, so the module must keep running. 'DINI' goes out with the last loaded
  // alternative and carries that one's ID.
  EXPECT_EQ(m.Count('DINI'), 0u);
  EXPECT_EQ(PurgeQORX('FAC2'), 1);
  EXPECT_EQ(m.Count('DINI'), 1u);
  EXPECT_EQ(m.received.back().id, SInt32('FAC2'));
  EXPECT_EQ(IsQORXUnpurged('BBQ '), 0);
}

TEST_F(RegistryTest, DuplicateRegistrationsAreWarnedAboutAndAllStay) {
  struct Case {
    std::vector<const char*> rows;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{"One(ABCD)", "Two(ABCD)"}, {"\"One\" and \"Two\" have the same QORX ID."}},
      {{"Same(AAAA)", "SAME(BBBB)"}, {"\"Same\" has been assigned two QORX IDs: 'AAAA' and 'BBBB'."}},
      {{"Twin(TWIN)", "twin(TWIN)"}, {}},
  };
  // A shared ID under two names and a shared name with two IDs are each reported, with names
  // compared regardless of case. Twin and twin agree in both, so that pair stays silent.
  for (const Case& c : cases) {
    qorx_test::ResetQORXs();
    // Without this the warnings of the case before would be collected again below.
    messages.clear();
    std::vector<std::pair<const char*, QORXMain>> rows;
    for (const char* r : c.rows) rows.push_back({r, ModuleMain<0>});
    Build(rows);
    std::vector<std::string> texts;
    for (const CapturedMessage& m : messages.all()) {
      texts.push_back(m.text);
      EXPECT_EQ(m.header, "QORX Warning");
      EXPECT_EQ(m.icon, 7);
    }
    EXPECT_EQ(texts, c.warnings) << c.rows[0];
  }
  qorx_test::ResetQORXs();
  Build({{"One(ABCD)", ModuleMain<0>}, {"Two(ABCD)", ModuleMain<1>}});
  char name[32];
  // Both records remain: the ID leads to the first of them, while the second can still be reached
  // by its name.
  ASSERT_EQ(QORXIDToName('ABCD', name), 1);
  EXPECT_STREQ(name, "One");
  EXPECT_EQ(QORXNameToID("Two"), SInt32('ABCD'));
}

// The second of two modules with one ID gets its own 'INIT' and 'FUNC';
// a send by ID would have reached the first.
TEST_F(RegistryTest, LoadingTheLaterOfTwoModulesWithOneIDInitialisesThatOne) {
  Build({{"One(ABCD)", ModuleMain<0>}, {"Two(ABCD)", ModuleMain<1>}});
  EXPECT_EQ(LoadQORX("Two", 0), SInt32('ABCD'));
  EXPECT_TRUE(Module(0).received.empty());
  EXPECT_EQ(Module(1).Messages(), (std::vector<SInt32>{'INIT', 'FUNC'}));
  // 0 is loaded with no hold, -1 is not loaded. The load must change the record found by name, not
  // the first one with that ID.
  EXPECT_EQ(Record("Two").secured, 0);
  EXPECT_EQ(Record("One").secured, -1);
}

// Loading and holding are separate: a load leaves the hold count at 0, SecureQORX adds a hold and
// loads if necessary, and a held module survives both kinds of purge. Releasing does not unload;
// that takes a purge afterwards.
TEST_F(RegistryTest, HoldsDecideWhatReleaseAndPurgeMayDo) {
  Build({{"Held(HELD)", ModuleMain<0>}, {"Free(FREE)", ModuleMain<1>}});
  EXPECT_EQ(ReleaseQORX('HELD'), 0);
  EXPECT_EQ(GetQORXError(), pe_not_loaded);
  ASSERT_EQ(LoadQORX("Held", 0), SInt32('HELD'));
  // Loaded but without a hold, so the release fails with a different error from the one given
  // before the load.
  EXPECT_EQ(ReleaseQORX('HELD'), 0);
  EXPECT_EQ(GetQORXError(), pe_not_secured);
  EXPECT_EQ(IsQORXSecured('HELD'), 0);

  EXPECT_EQ(SecureQORX('HELD'), 1);
  EXPECT_EQ(SecureQORX('FREE'), 1) << "securing loads";
  EXPECT_EQ(IsQORXSecured('HELD'), 1);
  EXPECT_EQ(PurgeQORX('HELD'), 0);
  EXPECT_EQ(IsQORXUnpurged('HELD'), 1);
  EXPECT_EQ(ReleaseQORX('FREE'), 1);
  // Passes over the held module and unloads the other, whose hold was released just before.
  PurgeQORXs();
  EXPECT_EQ(IsQORXUnpurged('HELD'), 1);
  EXPECT_EQ(IsQORXUnpurged('FREE'), 0);
  EXPECT_EQ(Module(0).Count('DINI'), 0u);
  EXPECT_EQ(Module(1).Count('DINI'), 1u);

  EXPECT_EQ(ReleaseQORX('HELD'), 1);
  EXPECT_EQ(PurgeQORX('HELD'), 1);
  EXPECT_EQ(Module(0).Count('DINI'), 1u);
  EXPECT_EQ(PurgeQORX('HELD'), 0);
  EXPECT_EQ(GetQORXError(), pe_not_loaded);
}

TEST_F(RegistryTest, AModuleThatRefusesToStartOrStopIsLeftNotLoaded) {
  Module(0).answersInit = false;
  Module(1).answersDini = false;
  Build({{"Refuses(REFU)", ModuleMain<0>}, {"Stays(STAY)", ModuleMain<1>}});
  EXPECT_EQ(LoadQORX("Refuses", 0), 0);
  EXPECT_EQ(GetQORXError(), pe_init_fail);
  EXPECT_EQ(Record("Refuses").secured, -1);
  // Securing has to load first, so it fails on the same refused 'INIT'.
  EXPECT_EQ(SecureQORX('REFU'), 0);

  ASSERT_EQ(LoadQORX("Stays", 0), SInt32('STAY'));
  // A result of 0 does not mean that the module is still loaded. When 'DINI' is refused the error
  // is reported, but the record is cleared as after a successful purge.
  EXPECT_EQ(PurgeQORX('STAY'), 0);
  EXPECT_EQ(GetQORXError(), pe_deinit_fail);
  EXPECT_EQ(IsQORXUnpurged('STAY'), 0) << "not loaded all the same";
  EXPECT_EQ(Record("Stays").funcs, nullptr);
}

TEST_F(RegistryTest, LookupsWithoutANameOrIDFindNothing) {
  ReadAvailableQorExtensions();
  EXPECT_EQ(LoadQORX(nullptr, 0), 0);
  EXPECT_EQ(GetQORXError(), pe_unknown);
  EXPECT_EQ(LoadQORX("", 0), 0);
  EXPECT_EQ(GetQORXError(), pe_unknown);
  // Begins with a registered name and runs to 38 characters, more than a record can hold; a match
  // on the beginning alone must not count.
  const std::string longer = "SubjectNumAndGroupAndMoreThanThirtyOne";
  EXPECT_EQ(QORXNameToID(longer.c_str()), 0);
  EXPECT_EQ(SecureQORX('none'), 0);
  EXPECT_EQ(GetQORXError(), pe_unknown);
}

// ---- Registrations from resource files ----------------------------------------

struct QorXResource {
  SInt16 id;
  const char* name;
};

// Gives each test a temporary directory for its resource files and keeps track of the ones still
// open, so that TearDown can close them before the directory is deleted.
struct ResourceRegistryTest : RegistryTest {
  std::string dir;
  // References in the order of opening. A test that closes a file early must do it through
  // CloseFile, or TearDown would close the same reference twice.
  std::vector<SInt16> open;

  void SetUp() override {
    RegistryTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-qorx-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // The registry goes first, while the files its records refer to are still open.
    qorx_test::ResetQORXs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) CloseResFile(*it);
    // This switch is shared by all users of resources, so it is turned back on for the next test
    // whatever this one left.
    SetResLoad(true);
    std::filesystem::remove_all(dir);
    RegistryTest::TearDown();
  }

  // A new resource file holding the registrations, written and opened
  // again, so that nothing of it is in memory yet.
  SInt16 OpenFile(const std::string& fileName, const std::vector<QorXResource>& resources) {
    const std::string path = dir + "/" + fileName;
    CreateResFilePath(path.c_str());
    const SInt16 writing = OpenResFilePath(path.c_str(), fsRdWrPerm);
    EXPECT_GT(writing, 0);
    for (const QorXResource& r : resources) {
      // Bytes that would crash if anything ran them.
      Handle h = NewHandle(4);
      std::memset(*h, 0xFF, 4);
      Str255 name;
      // The registration string is stored as the resource's name, a Pascal string with its length
      // in the first byte, so it can have at most 255 characters.
      name[0] = static_cast<unsigned char>(std::strlen(r.name));
      std::memcpy(name + 1, r.name, name[0]);
      // From here the handle belongs to the resource file and goes when that is closed; disposing
      // of it here would free it twice.
      AddResource(h, 'QorX', r.id, name);
      EXPECT_EQ(ResError(), noErr);
    }
    CloseResFile(writing);
    const SInt16 ref = OpenResFilePath(path.c_str(), fsRdPerm);
    EXPECT_GT(ref, 0);
    open.push_back(ref);
    return ref;
  }
  void CloseFile(SInt16 ref) {
    CloseResFile(ref);
    open.erase(std::remove(open.begin(), open.end(), ref), open.end());
  }
};

TEST_F(ResourceRegistryTest, AResourceIsFoundBeforeTheInCodeModuleAndItsDataIsNotRead) {
  const SInt16 ref = OpenFile("chain.rsrc", {{128, "Key(KEY :IDEV)"}});
  ReadAvailableQorExtensions();
  EXPECT_EQ(messages.count(), 0u);
  // Reading names without data needs resource loading switched off for a while; it must be on
  // again afterwards.
  EXPECT_EQ(GetResLoad(), 1);
  const QORX byName = Record("key");
  EXPECT_EQ(byName.source, RSRC);
  // With a file reference of 3, for example, this is 3 * 65536 + 128 = 196736.
  EXPECT_EQ(byName.srcID, (SInt32(ref) << 16) | 128);
  EXPECT_EQ(byName.code, nullptr);
  EXPECT_EQ(Record(SInt32('KEY ')).source, RSRC);
  // With loading off, Get1Resource returns an empty handle for data that is not in memory and does
  // not read it, so the check below sees what the registry left. It is switched back before the
  // assertion, which could leave the test early.
  SetResLoad(false);
  Handle h = Get1Resource('QorX', 128);
  SetResLoad(true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*h, nullptr) << "only the names were read";
}

TEST_F(ResourceRegistryTest, ReadingTheNamesLeavesNoEmptyHandleBehindAndKeepsALoadedOne) {
  const SInt16 ref = OpenFile("chain.rsrc", {{128, "Alpha(ALPH)"}, {129, "Beta(BETA)"}, {130, "Gamma(GAMM)"}});
  const SInt16 project = OpenFile("project.rsrc", {{128, "Delta(DELT)"}, {129, "Omega(OMEG)"}});
  // Counted with both files already open, so that only handles made by reading the registrations
  // can make a difference.
  const long before = memory_test::LiveHandles();
  ReadAvailableQorExtensions();
  ReadQorExtensionsFromRF(project);
  qorx_test::ResetQORXs();
  EXPECT_EQ(memory_test::LiveHandles(), before) << "one empty handle per name read";

  // A resource someone has loaded keeps its handle and its data.
  UseResFile(ref);
  // Get1Resource looks in the current file only. Both files have a resource 129, hence the switch
  // to the chain file first.
  Handle held = Get1Resource('QorX', 129);
  ASSERT_NE(held, nullptr);
  ReadAvailableQorExtensions();
  EXPECT_EQ(Record("Beta").source, RSRC);
  ASSERT_NE(*held, nullptr);
  EXPECT_EQ(GetHandleSize(held), 4);
  // The same handle comes back, so reading the names neither released nor replaced it.
  EXPECT_EQ(Get1Resource('QorX', 129), held);
}

TEST_F(ResourceRegistryTest, OnlyResidentModulesAreBoundAndTheDataIsNeverRun) {
  OpenFile("chain.rsrc", {{128, "Key(KEY :IDEV)"}, {129, "Elsewhere(ELSW:ODEV)"}});
  ReadAvailableQorExtensions();
  for (const char* name : {"Key", "Elsewhere"}) {
    // Key also has an in-code row, but the lookup stops at the resource's record and its failure
    // does not fall back to that row.
    EXPECT_EQ(LoadQORX(name, 0), 0) << name;
    EXPECT_EQ(GetQORXError(), pe_frag_err) << name;
    const QORX rec = Record(name);
    EXPECT_EQ(rec.secured, -1) << name;
    EXPECT_EQ(rec.code, nullptr) << name << ": the data is let go again";
    EXPECT_EQ(rec.main, nullptr) << name;
  }
}

TEST(ResidentModules, TheMovieRegistrationIsBoundToTheMovieModule) {
  LogicalAddress connID = nullptr;
  QORXMain main = nullptr;
  // No data is passed in: the name alone finds the entry point.
  EXPECT_EQ(GetQORXFragment(nullptr, 0, "Movie", &connID, &main), pe_no_error);
  EXPECT_EQ(main, Movie_Main);
}

TEST_F(ResourceRegistryTest, ASendThatMustNotLoadReachesNoResourceModuleThatWasNeverLoaded) {
  OpenFile("chain.rsrc", {{128, "Key(KEY :IDEV)"}});
  ReadAvailableQorExtensions();
  EXPECT_EQ(SendQORXInGroup('KEY ', 0, 1, 'Ipol', 0, nullptr), 0);
  EXPECT_EQ(GetQORXError(), pe_not_loaded);
}

TEST_F(ResourceRegistryTest, AlternativesOfOneResourceShareItsDataAndOneInitialisation) {
  // Both names lead to one entry point, as both alternatives come from one resource; its message
  // counts therefore cover the two together.
  qorx_test::BindResidentQORX("Multi", ModuleMain<0>);
  qorx_test::BindResidentQORX("Other", ModuleMain<0>);
  OpenFile("chain.rsrc", {{200, "Multi(MUL1:ODEV)/Other(MUL2)"}});
  ReadAvailableQorExtensions();
  ASSERT_EQ(LoadQORX("Multi", 0), SInt32('MUL1'));
  ASSERT_EQ(LoadQORX("Other", 0), SInt32('MUL2'));
  EXPECT_EQ(Module(0).Count('INIT'), 1u);
  const QORX one = Record("Multi");
  EXPECT_NE(one.code, nullptr);
  EXPECT_EQ(one.code, Record("Other").code);
  EXPECT_EQ(SendQORXInGroup('MUL2', 0, 1, 'Ping', 0, nullptr), 0) << "loaded, but it does not handle 'Ping'";
  // The error tells the two failures apart: the module was reached and declined, where an unloaded
  // one gives pe_not_loaded.
  EXPECT_EQ(GetQORXError(), pe_bad_message);
  // MUL2 still uses the shared data, so the first purge sends no 'DINI'. The second does, and then
  // both records have let go of the data.
  EXPECT_EQ(PurgeQORX('MUL1'), 1);
  EXPECT_EQ(Module(0).Count('DINI'), 0u);
  EXPECT_EQ(PurgeQORX('MUL2'), 1);
  EXPECT_EQ(Module(0).Count('DINI'), 1u);
  EXPECT_EQ(Record("Other").code, nullptr);
  EXPECT_EQ(Record("Multi").code, nullptr);
}

TEST_F(ResourceRegistryTest, AProjectsRegistrationsComeLastAndGoWithTheFile) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) qorx_test::BindResidentQORX(name, ModuleMain<0>);
  qorx_test::BindResidentQORX("Key", ModuleMain<1>);
  ReadAvailableQorExtensions();
  const SInt16 project =
      OpenFile("project.rsrc", {{128, "Alpha(ALPH)"}, {129, "Beta(BETA)"}, {130, "Gamma(GAMM)/Key(KEY :IDEV)"}});
  ReadQorExtensionsFromRF(project);
  EXPECT_EQ(messages.count(), 0u) << "no duplicate check for a project's file";
  EXPECT_EQ(Record("Key").source, PERM_TABLE) << "the in-code module comes first";

  ASSERT_EQ(SecureQORX('ALPH'), 1);
  ASSERT_EQ(LoadQORX("Beta", 0), SInt32('BETA'));
  // Alpha and Beta share an entry point here but are separate resources, so each gets its own
  // 'INIT'.
  EXPECT_EQ(Module(0).Count('INIT'), 2u);
  // Returns 0 because Alpha is held and its record has to stay. The others are removed all the
  // same, Beta after its 'DINI', and Gamma without one as it was never loaded.
  EXPECT_EQ(CloseQorExtensionsFromRF(project), 0);
  EXPECT_EQ(QORXNameToID("Alpha"), SInt32('ALPH'));
  EXPECT_EQ(QORXNameToID("Beta"), 0);
  EXPECT_EQ(QORXNameToID("Gamma"), 0);
  EXPECT_EQ(Record("Key").source, PERM_TABLE);
  EXPECT_EQ(Module(0).Count('DINI'), 1u);

  EXPECT_EQ(ReleaseQORX('ALPH'), 1);
  // With the hold gone the rest of the file's records can go, and the result is 1. The second
  // 'DINI' is Alpha's.
  EXPECT_EQ(CloseQorExtensionsFromRF(project), 1);
  EXPECT_EQ(QORXNameToID("Alpha"), 0);
  EXPECT_EQ(Module(0).Count('DINI'), 2u);
  EXPECT_EQ(messages.count(), 0u) << "records without groups go without a memory error";
}

TEST_F(ResourceRegistryTest, ARegistrationWhoseDataIsGoneIsReportedAndNotLoaded) {
  qorx_test::BindResidentQORX("Alpha", ModuleMain<0>);
  ReadAvailableQorExtensions();
  const SInt16 project = OpenFile("project.rsrc", {{128, "Alpha(ALPH)"}});
  ReadQorExtensionsFromRF(project);
  CloseFile(project);  // without telling the registry
  EXPECT_EQ(LoadQORX("Alpha", 0), 0);
  EXPECT_EQ(GetQORXError(), pe_memory_err);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Out of memory: Unable to load QORX.");
  // Alpha has a module bound to its name, but the load ends at the missing data before anything is
  // sent to it.
  EXPECT_TRUE(Module(0).received.empty());
}

TEST_F(ResourceRegistryTest, ReadingAFileThatIsNotOpenAddsNothing) {
  ReadAvailableQorExtensions();
  const SInt16 count = Extensions->count;
  const SInt16 saved = CurResFile();
  ReadQorExtensionsFromRF(999);
  EXPECT_EQ(Extensions->count, count);
  // The current resource file must also be what it was, even when the read finds no such file.
  EXPECT_EQ(CurResFile(), saved);
}

}  // namespace
