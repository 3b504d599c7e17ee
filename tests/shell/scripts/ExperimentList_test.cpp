// A project's experiment list: the scan of a script's experiments entry,
// name clashes between scripts, include cycles, the one-byte position, and
// 'EXES' 1 read back by a reader of its own.
#include "shell/scripts/ExperimentList.h"

#include <cstring>

#include "foundations/messages/StringConstants.h"
#include "script/model/ScriptStrings.h"
#include "shell/ShellFixture.h"
#include "shell/startup/DefaultPaths.h"

namespace {

// Exercises AddThisFile, which scans a script file and puts its experiment names into the shared
// exList under the script's id. SetUp points HomeResource at a fresh project file, because
// PutExList stores the list there as 'EXES' 1. An id passed in as 0 is filled in by the call,
// while a positive one is used as given. ForgetExList runs before and after each test, so no
// records carry over from one to the next.
struct ExperimentListTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    const std::string path = appDir + "/project";
    CreateResFilePath(path.c_str());
    HomeResource = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
    opened.push_back(HomeResource);
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
    ForgetExList();
  }
  void TearDown() override {
    ForgetExList();
    ShellTest::TearDown();
  }
  FileRec Script(const char* name, const std::string& body) {
    WriteFile(appDir + "/" + name, std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) + "\r" +
                                       body);
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", name);
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    return rec;
  }
  struct Row {
    std::string name;
    int active, pos, confRef;
    bool operator==(const Row&) const = default;
  };
  // Copies the records in list order, so a comparison checks the sorting as well as the contents.
  // A null exList gives an empty vector.
  static std::vector<Row> Rows() {
    std::vector<Row> out;
    for (SInt16 i = 0; exList && i < exList->count; ++i) {
      const auto* r = static_cast<ExpStruct*>(GetFromList(exList, i));
      out.push_back({r->name, r->active, r->pos, r->confRef});
    }
    return out;
  }
};

TEST_F(ExperimentListTest, EntryOverSeveralLinesCountsPositionsAcrossLines) {
  // The active byte sits at offset 40 of a record, so a name has room for 39 characters and its
  // ending zero; 45 letters are cut to 39.
  const std::string longName(45, 'L');
  // The positions run on over the continuation lines: First 1, Second One 2, Third 3, the long
  // name 4, Fourth 5. The quotes and the ^ do not become part of a name. Tail is followed by a
  // colon, so neither it nor Fifth counts as an experiment, and Next:: starts another entry.
  FileRec file = Script("a.txt",
                        "Other:: x\r"
                        "Experiments:: First \"Second One\"\r"
                        "  ^Third " + longName + "\r"
                        "  Fourth Tail: Fifth\r"
                        "Next:: Sixth\r");
  SInt16 id = 0;
  const SInt16 result = AddThisFile(&file, &id, 1);
  ASSERT_GT(id, 0);
  EXPECT_GT(result, 0);
  AlphabetizeExList();
  EXPECT_EQ(Rows(), (std::vector<Row>{{"First", 1, 1, id},
                                      {"Fourth", 1, 5, id},
                                      {std::string(39, 'L'), 1, 4, id},
                                      {"Second One", 1, 2, id},
                                      {"Third", 1, 3, id}}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExperimentListTest, SecondScriptWithAnActiveNameIsAddedInactive) {
  FileRec a = Script("a.txt", "Experiments:: Shared Alpha\r");
  // The clash is found without regard to case: "shared" meets the active "Shared" and gets active
  // 0, yet keeps position 1. Beta is untouched by this and stays active at 2.
  FileRec b = Script("b.txt", "Experiments:: shared Beta\r");
  SInt16 idA = 0;
  ASSERT_GT(AddThisFile(&a, &idA, 1), 0);
  // Adding the script's 'CONF' is its caller's: the next id is given here.
  SInt16 idB = static_cast<SInt16>(idA + 1);
  ASSERT_GT(AddThisFile(&b, &idB, 1), 0);
  ASSERT_NE(idA, idB);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("shared"), std::string::npos);
  // Adding the same script again adds nothing.
  SInt16 again = idA;
  AddThisFile(&a, &again, 1);
  ASSERT_EQ(PutExList(), noErr);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Alpha", 1, 2, idA}, {"Beta", 1, 2, idB}, {"Shared", 1, 1, idA},
                                      {"shared", 0, 1, idB}}));
  // The answer packs the position into the high 16 bits and the script's id into the low ones, so
  // position 1 gives 65536 + idA. The active record is the one found, not b.txt's inactive one.
  EXPECT_EQ(GetExpConfig("SHARED"), (1 << 16) + idA);
  EXPECT_EQ(FindActiveExp(idB), 2);

  // An independent reading of the stored archive: 44-byte records, active
  // first and by name, the script's id big-endian.
  UseResFile(HomeResource);
  Handle h = Get1Resource('EXES', 1);
  ASSERT_NE(h, nullptr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(*h);
  // Joins two bytes by hand, so the check does not depend on the byte order of the machine that
  // runs it.
  auto be16 = [&](int at) { return (bytes[at] << 8) | bytes[at + 1]; };
  EXPECT_EQ(be16(4), 4);    // count
  EXPECT_EQ(be16(12), 44);  // record size
  const int first = 34;
  const char* names[] = {"Alpha", "Beta", "Shared", "shared"};
  const int active[] = {1, 1, 1, 0};
  const int refs[] = {idA, idB, idA, idB};
  for (int i = 0; i < 4; ++i) {
    // The records follow each other without gaps from offset 34, so the third one, i = 2, starts
    // at 34 + 88 = 122.
    const unsigned char* rec = bytes + first + 44 * i;
    EXPECT_STREQ(reinterpret_cast<const char*>(rec), names[i]);
    EXPECT_EQ(rec[40], active[i]);
    EXPECT_EQ(be16(first + 44 * i + 42), refs[i]);
  }
  ReleaseResource(h);

  // Read back in a fresh list.
  GetExList();
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Rows()[3], (Row{"shared", 0, 1, idB}));
  // Taking out the first script's records does not wake the name they had blocked: "shared" stays
  // inactive.
  RemoveExpForConf(idA);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Beta", 1, 2, idB}, {"shared", 0, 1, idB}}));
}

TEST_F(ExperimentListTest, IncludedFilesCountAndACycleIsReportedAndSkipped) {
  // The file includes itself. The cycle costs one message, and the scan still goes on to the
  // Experiments entry below it.
  FileRec self = Script("self.txt", "#include self.txt\rExperiments:: Own\r");
  SInt16 id = 0;
  EXPECT_GT(AddThisFile(&self, &id, 1), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Own", 1, 1, id}}));

  messages.clear();
  Script("inner.txt", "Experiments:: Inner\r");
  FileRec outer = Script("outer.txt", "#include inner.txt\rExperiments:: Outer\r");
  SInt16 id2 = 0;
  EXPECT_GT(AddThisFile(&outer, &id2, 1), 0);
  EXPECT_EQ(messages.count(), 0u);
  // The included file's entry ends the scan.
  EXPECT_EQ(FindActiveExp(id2) > 0, true);
  // The record carries the id of the script that was added, not one for the included file in which
  // the name was found.
  EXPECT_EQ(GetExpConfig("Inner") & 0xFFFF, id2);
  EXPECT_EQ(GetExpConfig("Outer"), 0);
}

TEST_F(ExperimentListTest, PositionsBeyondOneByteAreReportedAndLeftOut) {
  std::string body = "Experiments::";
  for (int i = 1; i <= 257; ++i) body += (i % 10 == 0 ? "\r E" : " E") + std::to_string(i);
  FileRec file = Script("many.txt", body + "\r");
  SInt16 id = 0;
  AddThisFile(&file, &id, 1);
  // Positions 1 to 255 fit into one byte; E256 and E257 are left out with a message each, which
  // makes the two messages.
  EXPECT_EQ(exList->count, 255);
  EXPECT_EQ(messages.count(), 2u);
  EXPECT_EQ(GetExpConfig("E255") >> 16, 255);
  EXPECT_EQ(GetExpConfig("E256"), 0);
}

TEST_F(ExperimentListTest, FileThatIsNoScriptAnswersMinusOne) {
  WriteFile(appDir + "/plain.txt", "just text\r");
  FileRec file{};
  std::snprintf(file.name, sizeof file.name, "plain.txt");
  file.vRefNum = appVRefNum;
  file.parID = appDirID;
  SInt16 id = 0;
  // The two failures have different answers: -1 for a file that is there but has no script
  // heading, 0 for one that cannot be found.
  EXPECT_EQ(AddThisFile(&file, &id, 1), -1);
  FileRec missing = file;
  std::snprintf(missing.name, sizeof missing.name, "gone.txt");
  EXPECT_EQ(AddThisFile(&missing, &id, 1), 0);
}

}  // namespace
