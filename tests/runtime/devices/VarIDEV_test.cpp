// The variable-condition device "When": one mask per compiled condition,
// its actions reported at every poll in which the condition holds, the
// evaluation on demand, its message table, and the system-environment
// query it refreshes on connecting.
#include "DeviceTestSupport.h"
#include "runtime/devices/SysEnvirons.h"
#include "stimuli/screen/window/ScreenWorld.h"

namespace {

// Checks two things: the variable-condition device and the system-environment record that it
// refreshes. The first fixture connects the device, installs a callback that appends reports to a
// shared vector, and makes the integer variable x. Its tests turn condition texts into mask
// numbers, attach references, set x and poll, and they also look into the mask lists to see what
// is stored. The second fixture sets capability values and compares the record filled from them,
// then shows that connecting the device updates the shared copy.
struct WhenTest : DeviceTest {
  // Static because the callback in SetUp captures nothing and so cannot reach a fixture object. It
  // therefore outlives a test and must be cleared in SetUp.
  static inline std::vector<std::pair<Ptr, SInt32>> reports;

  void SetUp() override {
    DeviceTest::SetUp();
    Register({});
    reports.clear();
    ASSERT_EQ(ConnectIDEV("When", WARN), SInt32('VAR '));
    SetIDEVMaskAction([](Ptr ref, SInt32 time) { reports.push_back({ref, time}); });
    // The result is the variable's index in EM_Variables, which SetX uses to find the storage.
    x = make_variable(EM_Variables, "x", INT, 0);
    ASSERT_GT(x, 0);
    messages.clear();
  }

  SInt16 x = 0;
  // Writes the value straight into the variable's storage. The SInt16 must match the INT type
  // given to make_variable.
  void SetX(SInt16 v) { *static_cast<SInt16*>(EM_Variables[x].value) = v; }

  // Starting from -1 means a compile that is cut short returns a number that no mask has, besides
  // failing the expectation.
  static SInt32 Mask(const char* condition) {
    SInt32 mask = -1;
    EXPECT_TRUE(Completes([&] { mask = VarMask(condition, nullptr); })) << (condition ? condition : "(null)");
    return mask;
  }
  static Ptr Ref(int n) { return reinterpret_cast<Ptr>(static_cast<intptr_t>(0x1000 + n)); }
  static std::vector<Ptr> Actions(SInt32 mask) {
    std::vector<Ptr> out;
    // The mask number indexes VarMaskList, so the mask must exist. Each element of its action list
    // holds a reference by value, which is why the element's address is read as a pointer to Ptr.
    ZYMList list = static_cast<struct VarMask*>(GetFromList(VarMaskList, static_cast<SInt16>(mask)))->actions;
    for (SInt16 i = 0; i < list->count; ++i) out.push_back(*static_cast<Ptr*>(GetFromList(list, i)));
    return out;
  }
  static std::vector<Ptr> Reported() {
    std::vector<Ptr> out;
    for (const auto& r : reports) out.push_back(r.first);
    return out;
  }
};

TEST_F(WhenTest, ConditionsThatCompileAlikeShareOneMaskAndOneActionList) {
  const SInt32 m = Mask("x>3");
  EXPECT_EQ(Mask("x > 3"), m) << "blanks";
  EXPECT_EQ(Mask("X>3"), m) << "the case of a name";
  EXPECT_NE(Mask("x>4"), m);
  EXPECT_EQ(VarMaskList->count, 2);
  // The four texts are "x>3", "x > 3", "X>3" and "x>4". Three of them lead to one mask, so the
  // string list grows faster than the mask list.
  EXPECT_EQ(VarStringList->count, 4) << "each text once, compared with case";
  EXPECT_EQ(Mask("x>3"), m);
  EXPECT_EQ(VarStringList->count, 4);

  AddIDEVMaskAction(m, Ref(1), 0, 'VAR ');
  // The third argument differs from the first call, but the reference alone decides whether an
  // action is already there.
  AddIDEVMaskAction(m, Ref(1), 2, 'VAR ');
  AddIDEVMaskAction(m, Ref(2), 0, 'VAR ');
  EXPECT_EQ(Actions(m), (std::vector<Ptr>{Ref(1), Ref(2)})) << "the same action is kept once";
  DelIDEVMaskAction(m, Ref(1), 'VAR ');
  EXPECT_EQ(Actions(m), std::vector<Ptr>{Ref(2)});
  DelIDEVMaskAction(m, Ref(7), 'VAR ');
  EXPECT_EQ(Actions(m), std::vector<Ptr>{Ref(2)}) << "removing one not there changes nothing";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(WhenTest, ActionReferencesKeepAllTheirBitsOnThisHost) {
  const SInt32 m = Mask("1");
  // A real address fills the full pointer width. If the list or the callback path kept only 32
  // bits of it, the comparison below could fail on a 64-bit host.
  InputMask high{};
  const Ptr ref = reinterpret_cast<Ptr>(&high);
  AddIDEVMaskAction(m, ref, 0, 'VAR ');
  EXPECT_EQ(PollIDEVs(), 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, ref);
}

TEST_F(WhenTest, AMaskReportsItsActionsAtEveryPollInWhichItHolds) {
  // A null condition makes a mask that holds whatever the variables are.
  const SInt32 always = Mask(nullptr);
  const SInt32 big = Mask("x > 3");
  const SInt32 never = Mask("x < 0");
  AddIDEVMaskAction(always, Ref(1), 0, 'VAR ');
  AddIDEVMaskAction(big, Ref(2), 0, 'VAR ');
  AddIDEVMaskAction(big, Ref(3), 0, 'VAR ');
  AddIDEVMaskAction(never, Ref(4), 0, 'VAR ');
  SetMillisecs(500);

  struct Step {
    SInt16 x;
    std::vector<Ptr> reported;
  };
  const Step steps[] = {
      {0, {Ref(1)}},
      {5, {Ref(1), Ref(2), Ref(3)}},
      {5, {Ref(1), Ref(2), Ref(3)}},  // no edge detection
      {2, {Ref(1)}},
  };
  for (const Step& s : steps) {
    reports.clear();
    SetX(s.x);
    EXPECT_EQ(PollIDEVs(), 1) << s.x;
    EXPECT_EQ(Reported(), s.reported) << s.x;
  }
  for (const auto& r : reports) EXPECT_EQ(r.second, 500) << "the clock read once per mask";
  // x is still 2 from the last step, so the condition is false. The evaluation on demand reads the
  // current value and needs no poll.
  EXPECT_EQ(EvalVarMask(big), 0);
  SetX(9);
  EXPECT_EQ(EvalVarMask(big), 1);
  EXPECT_EQ(EvalVarMask(always), 1);
  EXPECT_EQ(EvalVarMask(99), 0) << "no such mask";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(WhenTest, MasksWithoutActionsAndPollsWithoutChangesEvaluateNothing) {
  // Evaluating this condition reports a division by zero.
  const SInt32 faulty = Mask("x / 0 > 1");
  // The result stays -1 when the poll is cut short, so a 0 proves that the poll ran to its end and
  // found nothing.
  const auto poll = [] {
    SInt16 result = -1;
    Completes([&] { result = PollIDEVs(); });
    return result;
  };
  EXPECT_EQ(poll(), 0);
  AddIDEVMaskAction(faulty, Ref(1), 0, 'VAR ');
  DelIDEVMaskAction(faulty, Ref(1), 'VAR ');
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(messages.count(), 0u) << "all actions removed: not evaluated";

  AddIDEVMaskAction(faulty, Ref(1), 0, 'VAR ');
  // The table's changed flag gates the evaluation. With the action attached and the flag at 0, the
  // division is not reached and no message appears.
  VarTableInfo(EM_Variables)->changed = 0;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(messages.count(), 0u) << "nothing changed: not evaluated";
  VarTableInfo(EM_Variables)->changed = 1;
  poll();
  EXPECT_EQ(messages.count(), 1u) << "evaluated once it has an action and a change";
  EXPECT_TRUE(reports.empty());
}

TEST_F(WhenTest, TheRestOfTheTableAnswersAsADeviceWithoutInput) {
  QORXArg procs[NUM_IDEV_MSGS + 1];
  for (SInt16 i = 0; i < NUM_IDEV_MSGS; ++i) {
    // The codes lie end to end as text, four characters each. Reading them as unsigned bytes
    // avoids sign extension, and putting the first byte highest gives the same number as a
    // four-character literal.
    const auto* c = reinterpret_cast<const unsigned char*>(kIDEVMessageCodes + 4 * i);
    procs[i] = static_cast<SInt32>((UInt32{c[0]} << 24) | (UInt32{c[1]} << 16) | (UInt32{c[2]} << 8) | c[3]);
  }
  procs[NUM_IDEV_MSGS] = kIDEVEvalMask;
  // Each code in procs is replaced by the address of the function that answers it, so the casts
  // below must agree with the position of the code in the table.
  ASSERT_EQ(FillInFunctionList('VAR ', procs, NUM_IDEV_MSGS + 1), 1);
  char data[4] = {};
  EXPECT_EQ(reinterpret_cast<IDEVDataStringProc>(procs[11])(data, "\t"), nullptr) << "'Igds' gives no text";
  reinterpret_cast<IDEVFlushProc>(procs[8])();
  for (int step : {1, 2, 3, 9}) EXPECT_EQ(reinterpret_cast<IDEVProc>(procs[step])(), 1) << step;
  EXPECT_EQ(procs[NUM_IDEV_MSGS], reinterpret_cast<QORXArg>(&VarEvalMask));

  // A second connection is a consistency failure that keeps the masks.
  const SInt32 m = Mask("x = 1");
  Handle templ = reinterpret_cast<Handle>(1);
  Ptr buffer = reinterpret_cast<Ptr>(1);
  SInt16 fields = 3;
  // The outputs start as non-null pointers and 3, so the checks below prove that the refused
  // connection cleared them and did not merely leave them alone.
  EXPECT_EQ(reinterpret_cast<IDEVConnectProc>(procs[0])(nullptr, &templ, &buffer, &fields), 1);
  EXPECT_EQ(templ, nullptr);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(fields, 0);
  EXPECT_EQ(messages.count(), 1u);
  // Mask numbers count from 0, so the latest mask m implies m + 1 masks.
  EXPECT_EQ(VarMaskList->count, m + 1);
}

TEST_F(WhenTest, ACompileErrorMakesNoMask) {
  SInt32 mask = 0;
  // The compile may either return or cancel the run. The number is checked only if it returns; no
  // mask and at least one message are required both ways.
  if (Completes([&] { mask = VarMask("x >", nullptr); })) {
    EXPECT_EQ(mask, -1) << "no mask has that number";
  }
  EXPECT_EQ(VarMaskList->count, 0);
  EXPECT_GE(messages.count(), 1u);
  // A caller may pass the failed number on: attaching to -1 must do no harm, and evaluating it
  // gives 0.
  AddIDEVMaskAction(-1, Ref(1), 0, 'VAR ');
  EXPECT_EQ(EvalVarMask(-1), 0);
}

TEST_F(WhenTest, DisconnectingFreesTheMasksAndASecondDisconnectIsACheckedFault) {
  AddIDEVMaskAction(Mask("x = 2"), Ref(1), 0, 'VAR ');
  DisconnectIDEVs();
  EXPECT_EQ(VarMaskList, nullptr);
  EXPECT_EQ(VarStringList, nullptr);
  // Called directly, because DisconnectIDEVs has already let the device go. With both lists null
  // it reports the fault and has nothing left to free.
  EXPECT_EQ(VarDisconnect(), 0);
  EXPECT_EQ(messages.count(), 1u) << "reported, nothing freed twice";
}

TEST_F(WhenTest, DisconnectingAfterTheCompiledExperimentWentFreesNoArrayTwice) {
  AddIDEVMaskAction(Mask("x = 2"), Ref(1), 0, 'VAR ');
  // The compiled arrays live in the experiment's memory and are released here, before the device.
  // The disconnect that follows must drop its masks without freeing those arrays again.
  IMSCleanUp();
  DisconnectIDEVs();
  EXPECT_EQ(VarMaskList, nullptr);
  EXPECT_EQ(messages.count(), 0u) << "the arrays went with the zone";
  // This 0 is not the first mask, since the mask list is gone.
  EXPECT_EQ(VarMask("x", nullptr), 0) << "no device connected";
}

// ---- The system-environment record -------------------------------------------------

struct EnvironsTest : DeviceTest {};

TEST_F(EnvironsTest, TheRecordComesFromTheCapabilityTableAndKeepsWhatItDoesNotCover) {
  struct Case {
    SInt32 qdrw, mach, sysv, kbd, atlk, fpu;
    Boolean colour, fpuSeen;
    SInt16 machine;
  };
  // Colour follows the lowest bit of 'qdrw': 0x07 and 0x01 have it, 0x06 does not. For 'fpu ' any
  // nonzero value counts, so 0x20 gives 1 just as 1 does. A machine number of 0x12345 is cut to
  // 0x2345.
  const Case cases[] = {
      {0x07, 406, 0x1040, 5, 0, 1, 1, 1, 406},
      {0x06, 0x12345, 0x0710, 2, 0x3E, 0, 0, 0, 0x2345},  // low 16 bits
      {0x01, -3, 0x0605, 1, 1, 0x20, 1, 1, -3},
  };
  for (const Case& c : cases) {
    SetGestaltValue('qdrw', c.qdrw);
    SetGestaltValue('mach', c.mach);
    SetGestaltValue('sysv', c.sysv);
    SetGestaltValue('kbd ', c.kbd);
    SetGestaltValue('atlk', c.atlk);
    SetGestaltValue('fpu ', c.fpu);
    SysEnvRec rec;
    rec.environsVersion = 2;
    rec.processor = 4;
    rec.sysVRefNum = -7;
    // Set to the opposite of the expected value, so that a call which leaves the field alone fails
    // the check.
    rec.hasColorQD = !c.colour;
    EXPECT_EQ(SysEnvirons(1, &rec), noErr);
    EXPECT_EQ(rec.hasColorQD, c.colour) << c.qdrw;
    EXPECT_EQ(rec.machineType, c.machine);
    EXPECT_EQ(rec.systemVersion, static_cast<SInt16>(c.sysv));
    EXPECT_EQ(rec.keyBoardType, c.kbd);
    EXPECT_EQ(rec.atDrvrVersNum, c.atlk);
    EXPECT_EQ(rec.hasFPU, c.fpuSeen);
    EXPECT_EQ(rec.environsVersion, 2);
    EXPECT_EQ(rec.processor, 4);
    EXPECT_EQ(rec.sysVRefNum, -7) << "kept";
  }
}

TEST_F(EnvironsTest, ConnectingWhenRefreshesTheScreenDevicesRecord) {
  EXPECT_EQ(&theWorld, &VelmarEnv.theWorld);
  // The record is global and outlasts the test, so it is saved here and put back at the end.
  const SysEnvRec saved = VelmarEnv.theWorld;
  // Values that the refresh must overwrite; otherwise a connection that did nothing could pass.
  theWorld.machineType = -1;
  theWorld.hasColorQD = 0;
  SetGestaltValue('mach', 77);
  Register({});
  ConnectIDEV("When", WARN);
  EXPECT_EQ(theWorld.machineType, 77);
  EXPECT_EQ(theWorld.hasColorQD, 1);
  DisconnectIDEVs();
  VelmarEnv.theWorld = saved;
}

}  // namespace
