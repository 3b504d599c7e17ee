// Delivering messages to modules: table rows before the main, direct calls
// with their argument count, the '????' and '****' broadcasts, 'SMSG'
// searches, binding procedures into slots, building tables, saved message
// strings, and the hold a call puts on its module, a cancel included.
#include <cstring>
#include <string>
#include <vector>

#include "ExtensionTestSupport.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"

namespace {

using MessagesTest = ExtensionTest;

// What the table procedures were called with, in order.
struct ProcCall {
  std::string proc;
  std::vector<QORXArg> args;  // direct form
  SInt16 dataSpecifier = 0;   // block form
  void* data = nullptr;
  SInt32 ID = 0;
};
std::vector<ProcCall> procCalls;

SInt16 PollA(SInt16 ds, void* data, SInt32 ID) {
  procCalls.push_back({"A", {}, ds, data, ID});
  return 0;  // ignored: a table procedure cannot decline
}
SInt16 PollB(SInt16 ds, void* data, SInt32 ID) {
  procCalls.push_back({"B", {}, ds, data, ID});
  return 0;
}
QORXArg One(QORXArg a) {
  procCalls.push_back({"1", {a}});
  return 0;
}
QORXArg Two(QORXArg a, QORXArg b) {
  procCalls.push_back({"2", {a, b}});
  return 0;
}
QORXArg Three(QORXArg a, QORXArg b, QORXArg c) {
  procCalls.push_back({"3", {a, b, c}});
  return 0;
}
QORXArg Four(QORXArg a, QORXArg b, QORXArg c, QORXArg d) {
  procCalls.push_back({"4", {a, b, c, d}});
  return 0;
}

struct MessagesFixture : MessagesTest {
  void SetUp() override {
    MessagesTest::SetUp();
    procCalls.clear();
  }
};

using DeliveryTest = MessagesFixture;

TEST_F(DeliveryTest, EveryRowWithTheCodeRunsInOrderAndTheMainIsNotCalled) {
  Module(0).rows = {{'Ipol', AsProc(PollA)}, {'Oply', nullptr}, {'Ipol', AsProc(PollB)}};
  Build({{"Dev(DEV1:IDEV)", ModuleMain<0>}});
  ASSERT_EQ(LoadQORX("Dev", 0), SInt32('DEV1'));
  int block = 7;
  EXPECT_EQ(SendQORXInGroup('DEV1', 0, 1, 'Ipol', 3, &block), SInt32('DEV1'));
  ASSERT_EQ(procCalls.size(), 2u);
  EXPECT_EQ(procCalls[0].proc, "A");
  EXPECT_EQ(procCalls[1].proc, "B");
  EXPECT_EQ(procCalls[0].dataSpecifier, 3);
  EXPECT_EQ(procCalls[0].data, &block);
  EXPECT_EQ(procCalls[0].ID, SInt32('DEV1'));
  EXPECT_EQ(Module(0).Count('Ipol'), 0u);

  // A row without a procedure does not take the message: the main gets it.
  Module(0).handles = {'Oply'};
  EXPECT_EQ(SendQORXInGroup('DEV1', 0, 1, 'Oply', 0, &block), SInt32('DEV1'));
  EXPECT_EQ(Module(0).Count('Oply'), 1u);
  EXPECT_EQ(procCalls.size(), 2u);
}

// Frees the table it was called from, as a module does when it stops.
SInt16 DropTable(SInt16, void*, SInt32) {
  procCalls.push_back({"drop", {}});
  std::vector<CodeFuncPair>().swap(Module(0).table);
  return 0;
}

TEST_F(DeliveryTest, RowsFoundBeforeAProcedureFreesItsTableStillRun) {
  Module(0).rows = {{'DINI', AsProc(DropTable)}, {'DINI', AsProc(PollB)}};
  Build({{"Dev(DEV1)", ModuleMain<0>}});
  ASSERT_EQ(LoadQORX("Dev", 0), SInt32('DEV1'));
  EXPECT_EQ(PurgeQORX('DEV1'), 1);
  ASSERT_EQ(procCalls.size(), 2u);
  EXPECT_EQ(procCalls[1].proc, "B");
  EXPECT_EQ(Module(0).Count('DINI'), 0u) << "the rows took it";
}

TEST_F(DeliveryTest, ASendToOneModuleChecksItsGroupAndWhetherItAnswered) {
  Build({{"Dev(DEV1:IDEV)", ModuleMain<0>}});
  Module(0).handles = {'Ping'};
  EXPECT_EQ(SendQORXInGroup('DEV1', 'ODEV', 0, 'Ping', 0, nullptr), 0);
  EXPECT_EQ(GetQORXError(), pe_wrong_group);
  EXPECT_EQ(Module(0).Count('Ping'), 0u);
  EXPECT_EQ(SendQORXInGroup('DEV1', 'IDEV', 0, 'Ping', 0, nullptr), SInt32('DEV1')) << "loads it";
  EXPECT_EQ(SendQORXInGroup('DEV1', 0, 1, 'Pong', 0, nullptr), 0);
  EXPECT_EQ(GetQORXError(), pe_bad_message);
  EXPECT_EQ(SendQORXInGroup('none', 0, 0, 'Ping', 0, nullptr), 0);
  EXPECT_EQ(GetQORXError(), pe_unknown);
}

TEST_F(DeliveryTest, AMustBeLoadedSendReachesATableModuleThatIsNotLoaded) {
  Build({{"Dev(DEV1)", ModuleMain<0>}});
  Module(0).handles = {'Ping'};
  EXPECT_EQ(SendQORXInGroup('DEV1', 0, 1, 'Ping', 0, nullptr), SInt32('DEV1'));
  EXPECT_EQ(Module(0).Messages(), std::vector<SInt32>{'Ping'});
  EXPECT_EQ(IsQORXUnpurged('DEV1'), 0);
}

TEST_F(DeliveryTest, ADirectCallPassesExactlyTheArgumentCountAskedFor) {
  Module(0).rows = {{'BB1T', reinterpret_cast<QORXProc>(One)},
                    {'BB2T', reinterpret_cast<QORXProc>(Two)},
                    {'BB3T', reinterpret_cast<QORXProc>(Three)},
                    {'BB4T', reinterpret_cast<QORXProc>(Four)}};
  Build({{"Builder(BLDR)", ModuleMain<0>}});
  ASSERT_EQ(LoadQORX("Builder", 0), SInt32('BLDR'));
  int target = 0;
  struct Case {
    int argCount;
    SInt32 msg;
    const char* proc;
    size_t passed;
  };
  const Case cases[] = {
      {1, 'BB1T', "1", 1}, {-1, 'BB1T', "1", 1}, {2, 'BB2T', "2", 2}, {3, 'BB3T', "3", 3}, {4, 'BB4T', "4", 4},
  };
  for (const Case& c : cases) {
    procCalls.clear();
    g_sArgCount = c.argCount;
    EXPECT_EQ(CallQORX('BLDR', c.msg, 0, &target, 22, -5, 'ABCD'), SInt32('BLDR')) << c.argCount;
    EXPECT_EQ(g_sArgCount, 0) << c.argCount;
    ASSERT_EQ(procCalls.size(), 1u) << c.argCount;
    EXPECT_EQ(procCalls[0].proc, c.proc);
    const std::vector<QORXArg> all = {reinterpret_cast<QORXArg>(&target), 22, -5, 'ABCD'};
    const std::vector<QORXArg> passed(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.passed));
    EXPECT_EQ(procCalls[0].args, passed);
  }
}

TEST_F(DeliveryTest, ADirectCallWithoutATableRowGivesTheMainTheArgumentBlock) {
  std::vector<QORXArg> seen;
  SInt16 specifier = 0;
  Module(0).handles = {'Bxxx'};
  Module(0).onMessage = [&](SInt32 msg, void* data) {
    if (msg != 'Bxxx') return;
    for (int i = 0; i < 4; ++i) {
      QORXArg a;
      std::memcpy(&a, static_cast<char*>(data) + i * sizeof(QORXArg), sizeof a);
      seen.push_back(a);
    }
    specifier = Module(0).received.back().dataSpecifier;
  };
  Build({{"Builder(BLDR)", ModuleMain<0>}});
  ASSERT_EQ(LoadQORX("Builder", 0), SInt32('BLDR'));
  char text[] = "t";
  g_sArgCount = 3;
  EXPECT_EQ(CallQORX('BLDR', 'Bxxx', 9, text, 2, 3, 4), SInt32('BLDR'));
  EXPECT_EQ(g_sArgCount, 3) << "only a table procedure's call resets it";
  g_sArgCount = 0;
  EXPECT_EQ(seen, (std::vector<QORXArg>{reinterpret_cast<QORXArg>(text), 2, 3, 0})) << "the fourth stays zero";
  EXPECT_EQ(specifier, 9);
}

TEST_F(DeliveryTest, ADirectCallWithASizePutsTheBlockBackAfterTheCall) {
  // The procedure is given the block's own address and writes into it.
  Module(0).rows = {{'Bset', reinterpret_cast<QORXProc>(+[](QORXArg a) -> QORXArg {
                       reinterpret_cast<QORXArg*>(a)[1] = 77;
                       return 0;
                     })}};
  Build({{"Builder(BLDR)", ModuleMain<0>}});
  ASSERT_EQ(LoadQORX("Builder", 0), SInt32('BLDR'));
  QORXArg block[2] = {0, 5};
  block[0] = reinterpret_cast<QORXArg>(block);
  g_sArgCount = 1;
  EXPECT_EQ(SendSizedDataToQORXInGroup('BLDR', 0, 1, nullptr, 'Bset', 0, block, sizeof block, 1), SInt32('BLDR'));
  EXPECT_EQ(block[1], 5);
  g_sArgCount = 1;
  EXPECT_EQ(SendSizedDataToQORXInGroup('BLDR', 0, 1, nullptr, 'Bset', 0, block, 0, 1), SInt32('BLDR'));
  EXPECT_EQ(block[1], 77) << "without a size nothing is put back";
}

// ---- Broadcasts -----------------------------------------------------------------

using BroadcastTest = MessagesFixture;

TEST_F(BroadcastTest, AnActionNoModuleKnowsLoadsAskAndPurgesEachModuleOfTheGroup) {
  Build({{"ActA(ACTA:ACTN)", ModuleMain<0>}, {"Other(OTHR)", ModuleMain<1>}, {"ActB(ACTB:IDEV,ACTN)", ModuleMain<2>}});
  SInt32 code = 'keep';
  EXPECT_EQ(GetQORXInGroupMessageCode(kQORXFirstTaker, 'ACTN', "Nope", &code), 0);
  // The in-code Factor builder takes 'SMSG' through its message table, so
  // its answer ends the search without a code.
  EXPECT_EQ(code, 0);
  for (int m : {0, 2}) {
    EXPECT_EQ(Module(m).Messages(), (std::vector<SInt32>{'INIT', 'FUNC', 'SMSG', 'DINI'})) << m;
  }
  EXPECT_TRUE(Module(1).received.empty());
  EXPECT_EQ(IsQORXUnpurged('ACTA'), 0);
  EXPECT_EQ(IsQORXUnpurged('ACTB'), 0);
  EXPECT_EQ(messages.count(), 0u) << "the in-code action modules that fail to load say nothing";
}

TEST_F(BroadcastTest, LoadedModulesAreAskedFirstAndTheSearchStopsAtTheFirstCode) {
  Module(1).actions = {{"Jump", 'Jump'}};
  Module(2).actions = {{"Jump", 'Hop '}};
  Build({{"ActA(ACTA:ACTN)", ModuleMain<0>}, {"ActB(ACTB:ACTN)", ModuleMain<1>}, {"ActC(ACTC:ACTN)", ModuleMain<2>}});
  ASSERT_EQ(LoadQORX("ActC", 0), SInt32('ACTC'));
  SInt32 code = 0;
  EXPECT_EQ(GetQORXInGroupMessageCode(kQORXEveryTaker, 'ACTN', "Jump", &code), SInt32('ACTC'));
  EXPECT_EQ(code, SInt32('Hop '));
  EXPECT_TRUE(Module(0).received.empty());

  ASSERT_EQ(PurgeQORX('ACTC'), 1);
  code = 0;
  EXPECT_EQ(GetQORXInGroupMessageCode(kQORXFirstTaker, 'ACTN', "Jump", &code), SInt32('ACTB'));
  EXPECT_EQ(code, SInt32('Jump'));
  EXPECT_EQ(IsQORXUnpurged('ACTA'), 0) << "asked and purged again";
  EXPECT_EQ(IsQORXUnpurged('ACTB'), 1) << "the one that answered stays";
}

TEST_F(BroadcastTest, AnAnswerWithoutACodeLetsTheSearchGoOn) {
  Module(0).actions = {{"Jump", 0}};  // answers, but gives no code
  Module(1).actions = {{"Jump", 'Jump'}};
  Build({{"ActA(ACTA:ACTN)", ModuleMain<0>}, {"ActB(ACTB:ACTN)", ModuleMain<1>}});
  SInt32 code = 0;
  EXPECT_EQ(GetQORXInGroupMessageCode(kQORXFirstTaker, 'ACTN', "Jump", &code), SInt32('ACTB'));
  EXPECT_EQ(code, SInt32('Jump'));
  EXPECT_EQ(Module(0).Count('SMSG'), 1u);
}

TEST_F(BroadcastTest, EveryTakerReachesAllLoadedModulesOfTheGroupInRegistryOrder) {
  for (int m : {0, 1, 2, 3}) Module(m).handles = {'Dcls'};
  Build({{"One(ONE :DFIL)", ModuleMain<0>},
         {"Two(TWO :DFIL)", ModuleMain<1>},
         {"Elsewhere(ELSE)", ModuleMain<3>},
         {"Three(THRE:DFIL)", ModuleMain<2>}});
  for (const char* name : {"Three", "One", "Two", "Elsewhere"}) ASSERT_NE(LoadQORX(name, 0), 0) << name;
  std::vector<int> order;
  for (int m : {0, 1, 2, 3})
    Module(m).onMessage = [&order, m](SInt32 msg, void*) {
      if (msg == 'Dcls') order.push_back(m);
    };
  EXPECT_EQ(SendQORXInGroup(kQORXEveryTaker, 'DFIL', 1, 'Dcls', 0, nullptr), SInt32('THRE'));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(BroadcastTest, AMustBeLoadedBroadcastLoadsNothing) {
  Module(0).handles = {'Dcls'};
  Build({{"One(ONE :DFIL)", ModuleMain<0>}});
  EXPECT_EQ(SendQORXInGroup(kQORXFirstTaker, 'DFIL', 1, 'Dcls', 0, nullptr), 0);
  EXPECT_TRUE(Module(0).received.empty());
}

// ---- Binding procedures and building tables ---------------------------------------

using TablesTest = MessagesFixture;

TEST_F(TablesTest, SlotsGetTheModulesProceduresAndAMissingCodeBecomesZero) {
  Module(0).rows = {{'Oply', AsProc(PollA)}, {'Oclr', nullptr}, {'Oclr', AsProc(PollB)}};
  Build({{"Out(OUT1:ODEV)", ModuleMain<0>}, {"Bare(BARE)", ModuleMain<1>}});
  QORXArg slots[] = {'Oply', 'Oclr'};
  EXPECT_EQ(FillInFunctionList('OUT1', slots, 2), 1) << "loads the module";
  EXPECT_EQ(slots[0], reinterpret_cast<QORXArg>(PollA));
  EXPECT_EQ(slots[1], reinterpret_cast<QORXArg>(PollB)) << "the first row with a procedure";

  QORXArg some[] = {'Oply', 'Ozzz', 'Oclr'};
  EXPECT_EQ(FillInFunctionList('OUT1', some, 3), 0);
  EXPECT_EQ(GetQORXError(), pe_bad_message);
  EXPECT_EQ(some[0], reinterpret_cast<QORXArg>(PollA));
  EXPECT_EQ(some[1], 0);
  EXPECT_EQ(some[2], reinterpret_cast<QORXArg>(PollB));

  EXPECT_EQ(FillInFunctionList('OUT1', nullptr, 0), 1);
  QORXArg bare[] = {'Oply'};
  EXPECT_EQ(FillInFunctionList('BARE', bare, 1), 0) << "no table";
  EXPECT_EQ(bare[0], QORXArg{'Oply'});
  EXPECT_EQ(FillInFunctionList('BARE', nullptr, 0), 1);
  EXPECT_EQ(FillInFunctionList('none', nullptr, 0), 0);
}

TEST_F(TablesTest, TablesAreBuiltFromPairsAndGrowByAppending) {
  EXPECT_EQ(CreateFunctionTable(nullptr, 0), nullptr);
  CodeFuncPair* table = CreateFunctionTable(nullptr, 'Opl1', PollA, 'Opl2', PollB, 'Opl3', One, 0);
  ASSERT_NE(table, nullptr);
  CodeFuncPair* same = CreateFunctionTable(table, 0, PollA);
  EXPECT_EQ(same, nullptr);
  table = CreateFunctionTable(table, 'Ocon', Two, 0, 'Onot', Three);
  ASSERT_NE(table, nullptr);
  const SInt32 codes[] = {'Opl1', 'Opl2', 'Opl3', 'Ocon', 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(table[i].msgCode, codes[i]) << i;
  EXPECT_EQ(table[3].Func, reinterpret_cast<QORXProc>(Two));
  EXPECT_EQ(table[0].Func, reinterpret_cast<QORXProc>(PollA));
  EXPECT_EQ(table[4].Func, nullptr);
  Free(table);
}

TEST_F(TablesTest, SavedStringsGetOneCodePerStringAndModule) {
  char jump[] = "Jump";
  char hop[] = "Hop";
  GetMsgCodeStruct a{jump, 0}, again{jump, 0}, other{jump, 0}, second{hop, 0};
  SaveMessageAndMakeCode(&a, 'MOD1');
  SaveMessageAndMakeCode(&again, 'MOD1');
  SaveMessageAndMakeCode(&other, 'MOD2');
  SaveMessageAndMakeCode(&second, 'MOD1');
  EXPECT_EQ(a.msgCode, kSavedMessageBase + 0);
  EXPECT_EQ(again.msgCode, a.msgCode);
  EXPECT_EQ(other.msgCode, kSavedMessageBase + 1);
  EXPECT_EQ(second.msgCode, kSavedMessageBase + 2);

  char buffer[256] = "x";
  EXPECT_EQ(LoadMessageString(a.msgCode, 'MOD1', buffer), 1);
  EXPECT_STREQ(buffer, "Jump");
  EXPECT_EQ(LoadMessageString(a.msgCode, 'MOD2', buffer), 0);
  EXPECT_EQ(LoadMessageString(kSavedMessageBase + 9, 'MOD1', buffer), 0);
  EXPECT_EQ(LoadMessageString('Jump', 'MOD1', buffer), 0);

  std::string longText(300, 'w');
  GetMsgCodeStruct big{longText.data(), 0};
  SaveMessageAndMakeCode(&big, 'MOD1');
  ASSERT_EQ(LoadMessageString(big.msgCode, 'MOD1', buffer), 1);
  EXPECT_EQ(std::string(buffer), std::string(255, 'w'));
}

// ---- The hold of a call ---------------------------------------------------------------

using HoldTest = MessagesFixture;

TEST_F(HoldTest, AModuleCannotBePurgedWhileItRuns) {
  SInt16 purged = -1;
  SInt16 securedInside = -1;
  Module(0).handles = {'Work'};
  Module(0).onMessage = [&](SInt32 msg, void*) {
    if (msg != 'Work') return;
    securedInside = IsQORXSecured('SELF');
    purged = PurgeQORX('SELF');
  };
  Build({{"Self(SELF)", ModuleMain<0>}});
  ASSERT_EQ(LoadQORX("Self", 0), SInt32('SELF'));
  EXPECT_EQ(SendQORXInGroup('SELF', 0, 1, 'Work', 0, nullptr), SInt32('SELF'));
  EXPECT_EQ(securedInside, 1);
  EXPECT_EQ(purged, 0);
  EXPECT_EQ(Record("Self").secured, 0);
  EXPECT_EQ(IsQORXUnpurged('SELF'), 1);
}

// Runs `send` in a shelter with the cancel stack active; true when it was
// cancelled.
bool Cancelled(void (*send)()) {
  struct Work {
    void (*send)();
  } work{send};
  void (*saved)() = DoCancelProc;
  DoCancelProc = DoCancelStack;
  SInt32 done = ShelterProc(
      [](Ptr data) -> SInt32 {
        reinterpret_cast<Work*>(data)->send();
        return 1;
      },
      reinterpret_cast<Ptr>(&work));
  DoCancelProc = saved;
  return done == 0;
}

SInt16 CancellingProc(SInt16, void*, SInt32) {
  DoCancelProc();
  return 0;
}

TEST_F(HoldTest, ACancelOutOfAModuleLeavesItsHoldAsBeforeAndTheRegistryThawed) {
  Module(0).rows = {{'Ipol', AsProc(CancellingProc)}};
  Module(0).handles = {'Work'};
  Module(0).onMessage = [](SInt32 msg, void*) {
    if (msg == 'Work') DoCancelProc();
  };
  Build({{"Dev(DEV1)", ModuleMain<0>}});
  ASSERT_EQ(SecureQORX('DEV1'), 1);
  for (SInt32 msg : {SInt32('Ipol'), SInt32('Work')}) {
    static SInt32 current;
    current = msg;
    EXPECT_TRUE(Cancelled([] { SendQORXInGroup('DEV1', 0, 1, current, 0, nullptr); })) << CodeText(msg);
    EXPECT_EQ(Record("Dev").secured, 1) << CodeText(msg);
    EXPECT_EQ(Extensions->lock, 0) << CodeText(msg);
    EXPECT_EQ(CancelProcList ? CancelProcList->count : 0, 0) << CodeText(msg);
  }
  EXPECT_EQ(ReleaseQORX('DEV1'), 1);
  EXPECT_EQ(ReleaseQORX('DEV1'), 0);
}

TEST_F(HoldTest, ACancelDuringInitialisationLeavesTheModuleNotLoaded) {
  Module(0).onMessage = [](SInt32 msg, void*) {
    if (msg == 'INIT') DoCancelProc();
  };
  Build({{"Dev(DEV1)", ModuleMain<0>}});
  EXPECT_TRUE(Cancelled([] { LoadQORX("Dev", 0); }));
  EXPECT_EQ(Record("Dev").secured, -1);
  EXPECT_EQ(Extensions->lock, 0);
}

}  // namespace
