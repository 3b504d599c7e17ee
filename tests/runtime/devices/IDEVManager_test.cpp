// The input-device manager: connecting (When first, refusals, the defaults
// source), state correction, masks and polling, finding actions, and the
// data output the data filters print.
#include "DeviceTestSupport.h"

namespace {

using device_test::Addresses;
using device_test::Input;
using device_test::Log;
using device_test::MakeInput;

// ConnectIDEV, IDEVNameToRef and the code from FindIDEVproc all come back as this value when
// nothing was found, so one constant serves every refusal check below.
constexpr SInt32 kUnknown = kQORXFirstTaker;

// The number in MakeInput<n> and ModuleMain<n> is the one used in Input(n) and Module(n), so
// Input(2) steers In2 and Module(2) holds its codes and actions. Slot 0 stays free for the builder
// that one test adds.
struct InputTest : DeviceTest {
  void SetUp() override {
    DeviceTest::SetUp();
    MakeInput<1>("In1");
    MakeInput<2>("In2");
    MakeInput<3>("In3");
    // Each table name gives the name used to connect and the ID that comes back: "In1(IN01:IDEV)"
    // connects as "In1" and answers 'IN01'.
    Register({{"In1(IN01:IDEV)", ModuleMain<1>}, {"In2(IN02:IDEV)", ModuleMain<2>}, {"In3(IN03:IDEV)", ModuleMain<3>}});
  }

  // Reads the live list in order. The null test sits in the loop condition, so the result is empty
  // before the first connection and after DisconnectIDEVs, which leaves idevs null.
  static std::vector<SInt32> ConnectedIDs() {
    std::vector<SInt32> ids;
    for (SInt16 i = 0; idevs && i < idevs->count; ++i) ids.push_back(idev_internal::At(i)->ID);
    return ids;
  }
};

TEST_F(InputTest, TheFirstConnectionBringsInWhenFirstAndBindsItsEvaluation) {
  EXPECT_EQ(ConnectIDEV("In1", WARN), SInt32('IN01'));
  // One request gives two entries: 'VAR ' takes index 0, so the first device a test asks for is at
  // index 1. Later calls to At() rely on this.
  EXPECT_EQ(ConnectedIDs(), (std::vector<SInt32>{'VAR ', 'IN01'}));
  EXPECT_STREQ(idev_internal::At(0)->name, "When");
  EXPECT_EQ(evalVarMaskFunc, &VarEvalMask);
  EXPECT_EQ(IsQORXSecured('IN01'), 1) << "held while connected";

  EXPECT_EQ(ConnectIDEV("in1", WARN), SInt32('IN01')) << "names ignore case";
  EXPECT_EQ(ConnectIDEV("When", WARN), SInt32('VAR '));
  EXPECT_EQ(ConnectedIDs().size(), 2u);
  EXPECT_EQ(LogOf("In1"), std::vector<std::string>{"Icnn"}) << "no second 'Icnn'";

  EXPECT_EQ(IDEVNameToRef("In1"), SInt32('IN01'));
  EXPECT_EQ(IDEVNameToRef("In2"), kUnknown) << "registered but not connected";
  EXPECT_EQ(IDEVNameToRef(nullptr), kUnknown);
  EXPECT_EQ(IsQORXUnpurged('IN02'), 0) << "asking loads nothing";
  EXPECT_EQ(messages.count(), 0u);

  // Disconnecting has to undo all that the connection set up: the list, the bound evaluation
  // function and the hold on the module.
  DisconnectIDEVs();
  EXPECT_EQ(idevs, nullptr);
  EXPECT_EQ(IDEVNameToRef("In1"), kUnknown);
  EXPECT_EQ(evalVarMaskFunc, nullptr);
  EXPECT_EQ(IsQORXSecured('IN01'), 0) << "released";
  EXPECT_EQ(LogOf("In1"), (std::vector<std::string>{"Icnn", "Idis"}));
}

TEST_F(InputTest, RefusedDevicesAreReportedByWarningLevelAndLeaveTheListAsItWas) {
  // Sets In2 up again without 'Iflb', so it is found by name but refused before any of its
  // procedures run.
  MakeInput<2>("In2", 'Iflb');
  struct Case {
    const char* name;
    SInt16 level;
    short slot;  // -1: no message
  };
  // The warning level silences only the unknown name. A device that is found but lacks a code is
  // reported at both levels.
  const Case cases[] = {
      {"Nothing", DONT_WARN, -1},
      {"Nothing", WARN, IDUTFI},
      {"In2", DONT_WARN, IDNAI},
      {"In2", WARN, IDNAI},
  };
  // A good device goes in first, so that there is a list a refusal could damage.
  ASSERT_EQ(ConnectIDEV("In1", DONT_WARN), SInt32('IN01'));
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(ConnectIDEV(c.name, c.level), kUnknown) << c.name;
    EXPECT_EQ(ConnectedIDs(), (std::vector<SInt32>{'VAR ', 'IN01'})) << c.name;
    if (c.slot < 0) {
      EXPECT_EQ(messages.count(), 0u) << c.name;
    } else {
      ASSERT_EQ(messages.count(), 1u) << c.name;
      EXPECT_EQ(messages.last().text, Formatted(IDEV_MGR_MESSAGES, c.slot, c.name));
      EXPECT_EQ(messages.last().header, ConstantString(IDEV_MGR_MESSAGES, IDE, ""));
      EXPECT_EQ(messages.last().defaultCode, MSG_OK);
    }
  }
  EXPECT_TRUE(LogOf("In2").empty()) << "a device lacking a code is never called";
}

TEST_F(InputTest, ARefusedConnectionCancelsTheRunAndReleasesTheDefaultsSource) {
  // A builder whose defaults source is a marker, and whose release is seen.
  static Ptr released = nullptr;
  // Only the address matters. It is static because the row functions below are captureless and
  // could not reach a local otherwise.
  static char marker[4];
  // The static outlives the test body, so a repeated run would otherwise start with the old
  // pointer.
  released = nullptr;
  builder_test::MakeBuilder(0);
  // 'BS4D' hands out the defaults source and 'BDWS' gets it back; replacing both rows lets the
  // test follow one pointer from supply to release.
  for (CodeFuncPair& row : Module(0).rows) {
    // The unary plus turns the captureless lambda into a plain function pointer before P receives
    // it.
    if (row.msgCode == 'BS4D') row.Func = device_test::P(+[]() -> Ptr { return marker; });
    if (row.msgCode == 'BDWS') row.Func = device_test::P(+[](ZYMList l) { released = reinterpret_cast<Ptr>(l); });
  }
  // The builder has to be registered and the table read again before the script runs, since its
  // Format line names "Original".
  qorx_test::AddTestingQORX("Original(ORIG)", ModuleMain<0>);
  ReadAvailableQorExtensions();
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);

  ASSERT_EQ(ConnectIDEV("In1", WARN), SInt32('IN01'));
  EXPECT_EQ(Input(1).defaultsSeen, marker);
  EXPECT_EQ(released, marker) << "released after the connection";

  released = nullptr;
  // A connect result of 0 is In2's own refusal, unlike the missing code or unknown name of the
  // test above, and it cancels the run instead of returning.
  Input(2).connectResult = 0;
  // Taken before the call, so the later comparison shows that the cancel unwound to exactly the
  // level it started from.
  const SInt16 depth = CancelDepth();
  // The cancel leaves the lambda before its end, so Completes gives false. The release of the
  // defaults source must therefore happen on the cancel path too, not just after a normal return.
  EXPECT_FALSE(Completes([] { ConnectIDEV("In2", WARN); })) << "Cancel is the only button";
  EXPECT_EQ(messages.last().text, Formatted(IDEV_MGR_MESSAGES, IDUTCI, "In2"));
  EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  EXPECT_EQ(released, marker) << "released by the cancel";
  EXPECT_EQ(CancelDepth(), depth);
  EXPECT_EQ(ConnectedIDs(), (std::vector<SInt32>{'VAR ', 'IN01'}));
}

TEST_F(InputTest, WhenWithoutItsEvaluationIsReportedAndConditionsThenNeverHold) {
  // A "When" of the testing table comes first and lacks 'Vevl'.
  MakeInput<4>("FakeWhen");
  qorx_test::AddTestingQORX("When(VAR :IDEV)", ModuleMain<4>);
  // Reading the table again makes the added "When" available before the first connection looks for
  // it.
  ReadAvailableQorExtensions();
  EXPECT_EQ(ConnectIDEV("In1", WARN), SInt32('IN01'));
  ASSERT_EQ(messages.count(), 1u);
  // The missing function is reported, yet In1 still connects. Only the evaluation slot stays null,
  // and EvalVarMask has to answer 0 in that case.
  EXPECT_NE(messages.last().text.find("FillInFunctionList('VAR '"), std::string::npos);
  EXPECT_EQ(evalVarMaskFunc, nullptr);
  EXPECT_EQ(EvalVarMask(0), 0) << "no call through the unbound slot";
}

// A device that is merely connected cannot be suspended directly: it is initialised first.
// Likewise a suspended one is resumed before it is closed.
TEST_F(InputTest, StatesMoveOneStepAtATimeInListOrder) {
  ConnectIDEV("In1", WARN);
  ConnectIDEV("In2", WARN);
  // Drops the 'Icnn' entries, so the comparison covers the state steps alone.
  Log().clear();
  SuspendIDEVs();
  // One device takes all its steps before the next begins; the steps are not interleaved across
  // the list.
  EXPECT_EQ(Log(), (std::vector<std::string>{"In1 Iini", "In1 Isus", "In2 Iini", "In2 Isus"}));
  Log().clear();
  CloseIDEVs();
  EXPECT_EQ(Log(), (std::vector<std::string>{"In1 Ires", "In1 Icls", "In2 Ires", "In2 Icls"}));

  Log().clear();
  InitIDEVs();
  // In3 joins a list that is already initialised and is brought to the same state within
  // ConnectIDEV, with no further InitIDEVs call.
  ConnectIDEV("In3", WARN);
  EXPECT_EQ(LogOf("In3"), (std::vector<std::string>{"Icnn", "Iini"})) << "initialised while it connects";
  EXPECT_EQ(idev_internal::At(3)->state, IDEV_initialized);

  Log().clear();
  DisconnectIDEVs();
  // Disconnecting makes two passes: every device is closed before the first one gets 'Idis'.
  EXPECT_EQ(Log(), (std::vector<std::string>{"In1 Icls", "In2 Icls", "In3 Icls", "In1 Idis", "In2 Idis", "In3 Idis"}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(InputTest, AStepADeviceCausesItselfIsNotTakenTwice) {
  // The nested correction runs while In1 is still inside its own 'Iini'. A second 'Iini' in the
  // log would mean that the step under way had not been noticed.
  Input(1).duringInit = [] { CorrectAllIDEVStates(); };
  ConnectIDEV("In1", WARN);
  InitIDEVs();
  EXPECT_EQ(LogOf("In1"), (std::vector<std::string>{"Icnn", "Iini"}));
  EXPECT_EQ(idev_internal::At(1)->state, IDEV_initialized);
  // The mark for a step in progress must be cleared again, or later corrections could pass this
  // device by.
  EXPECT_EQ(idev_internal::At(1)->state_changing, 0);
}

TEST_F(InputTest, TheCursorHidesAndShowsOncePerCallUnlessTheExperimentKeepsItVisible) {
  ConnectIDEV("In1", WARN);
  // With flags 0 the cursor is hidden on initialising and resuming; with 0x400 set, its level must
  // not move at all.
  for (SInt16 flags : {SInt16{0}, SInt16{0x400}}) {
    Experiment.Flags = flags;
    // Measured afresh in each pass, because the checks are about changes from the starting level.
    // When and In1 are both in the list, yet the level drops by one, not by two.
    const int16_t base = GetCursorState().level;
    const bool hides = flags == 0;
    InitIDEVs();
    EXPECT_EQ(GetCursorState().level, base - (hides ? 1 : 0)) << flags;
    SuspendIDEVs();
    EXPECT_EQ(GetCursorState().level, base) << flags;
    ResumeIDEVs();
    EXPECT_EQ(GetCursorState().level, base - (hides ? 1 : 0)) << flags;
    CloseIDEVs();
    EXPECT_EQ(GetCursorState().level, base) << flags;
  }
}

TEST_F(InputTest, MaskOperationsReachTheDeviceOfTheirType) {
  ConnectIDEV("In1", WARN);
  const SInt32 mask = MakeIDEVMask("KEY[A]", nullptr, 'IN01');
  // The same text gives the same mask number, but the log below shows 'Imak' twice: the manager
  // asks the device each time and keeps no copy of the answer.
  EXPECT_EQ(MakeIDEVMask("KEY[A]", nullptr, 'IN01'), mask);
  InputMask ref{'IN01', mask, 0};
  AddIDEVMaskAction(mask, reinterpret_cast<Ptr>(&ref), 3, 'IN01');
  DelIDEVMaskAction(mask, reinterpret_cast<Ptr>(&ref), 'IN01');
  EXPECT_EQ(LogOf("In1"), (std::vector<std::string>{"Icnn", "Imak KEY[A]", "Imak KEY[A]", "Iadd 1", "ldel 1"}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(InputTest, MaskOperationsOnATypeNotConnectedAreReportedAndCallNothing) {
  ConnectIDEV("In1", WARN);
  InputMask ref{};
  // Only the first operation returns a result of the manager. In the other two the comma
  // expression supplies the 0, so for them the message and the empty log are the real checks.
  const std::vector<std::function<SInt32()>> operations = {
      [] { return MakeIDEVMask("x", nullptr, 'IN02'); },
      [&] { return AddIDEVMaskAction(1, reinterpret_cast<Ptr>(&ref), 0, 'IN02'), 0; },
      [&] { return DelIDEVMaskAction(1, reinterpret_cast<Ptr>(&ref), 'IN02'), 0; },
  };
  for (const auto& operation : operations) {
    messages.clear();
    EXPECT_EQ(operation(), 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, ConstantString(IDEV_MGR_MESSAGES, IDNSI, ""));
    EXPECT_EQ(messages.last().header, GlobalString(sc_PROGRAM_ERROR));
  }
  EXPECT_TRUE(LogOf("In2").empty());
  // The failed operations must not load In2 as a side effect either.
  EXPECT_EQ(IsQORXUnpurged('IN02'), 0);
}

TEST_F(InputTest, PollingHandsEachMatchToTheHandlerWithTheDevicesTime) {
  ConnectIDEV("In1", WARN);
  ConnectIDEV("In2", WARN);
  // Static so that the captureless handler can record into it; cleared next because it outlives
  // the test body.
  static std::vector<std::pair<const void*, SInt32>> seen;
  seen.clear();
  SetIDEVMaskAction([](Ptr ref, SInt32 time) { seen.push_back({ref, time}); });
  // The address of each InputMask is the reference registered with its device, and it is what the
  // handler gets back. That is how the test tells the matches apart.
  InputMask a{'IN01', 0, 0}, b{'IN02', 0, 0};
  a.mask = MakeIDEVMask("A", nullptr, 'IN01');
  b.mask = MakeIDEVMask("B", nullptr, 'IN02');
  AddIDEVMaskAction(a.mask, reinterpret_cast<Ptr>(&a), 0, 'IN01');
  AddIDEVMaskAction(b.mask, reinterpret_cast<Ptr>(&b), 0, 'IN02');

  SetMillisecs(1000);
  Input(2).pending = {{b.mask, 1010}};
  // In1's matches are queued out of time order, the later one first, so a match that is not yet
  // due must not block one that is.
  Input(1).pending = {{a.mask, 1020}, {a.mask, 1005}};
  EXPECT_EQ(PollIDEVs(), 0) << "nothing due yet";
  // The clock moves from 1000 to 1012 ms: In1's 1005 and In2's 1010 are due, while In1's 1020
  // stays pending.
  clock_test::AdvanceMicroseconds(12000);
  EXPECT_EQ(PollIDEVs(), 2) << "one from each device";
  EXPECT_EQ(seen,
            (std::vector<std::pair<const void*, SInt32>>{{&a, 1005}, {&b, 1010}}))
      << "in list order, with the time each device sampled";
  // Now 1022 ms, so the match at 1020 is handed over.
  clock_test::AdvanceMicroseconds(10000);
  EXPECT_EQ(PollIDEVs(), 1);
  EXPECT_EQ(seen.back(), (std::pair<const void*, SInt32>{&a, 1020}));

  SetIDEVMaskAction(nullptr);
  // Time 0 is long past, so the match is due at once. It still counts in the result, but seen
  // keeps its three entries.
  Input(1).pending = {{a.mask, 0}};
  EXPECT_EQ(PollIDEVs(), 1) << "without a handler the match is dropped, not called";
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(InputTest, AnActionNameFindsTheFirstConnectedDeviceThatKnowsIt) {
  // Both devices know "Tone" but answer with different codes, so the code shows which one was
  // asked. In1 knows no action and has to be passed over.
  Module(2).actions = {{"Tone", 'Tone'}};
  Module(3).actions = {{"Tone", 'Ton3'}, {"Flash", 'Flsh'}};
  ConnectIDEV("In1", WARN);
  ConnectIDEV("In2", WARN);
  SInt32 type = 0, code = 0;
  EXPECT_EQ(FindIDEVproc("Tone", &type, &code), 1);
  EXPECT_EQ(type, SInt32('IN02'));
  EXPECT_EQ(code, SInt32('Tone'));
  EXPECT_EQ(FindIDEVproc("Flash", &type, &code), 0) << "In3 is not connected, so not asked";
  // A failed search overwrites the 'Tone' left by the search before it.
  EXPECT_EQ(code, kUnknown);
  EXPECT_EQ(Module(3).Count(kQORXStringMessage), 0u);
}

// ---- Data output ----------------------------------------------------------------

struct DataTest : InputTest {
  // In1: two printed Integer and Long_Integer fields; In2: a record of
  // one field, none printed; In3 as each test sets it.
  void SetUp() override {
    InputTest::SetUp();
    Input(1).dataTemplate = device_test::Template({{"n", "Integer"}, {"t", "Long_Integer"}});
    // The record is packed without padding: two bytes for the SInt16 and four for the SInt32, six
    // in all.
    Input(1).data = device_test::Record(SInt16{7}, SInt32{256});
    Input(1).numFields = 2;
    Input(1).dataText = "7\t256";
    Input(2).dataTemplate = device_test::Template({{"c", "Character"}});
    Input(2).data = {'k'};
    // In2 has one byte of data but prints nothing, which separates having a record from having a
    // printed field.
    Input(2).numFields = 0;
    Input(2).dataText = "";
  }
  static std::string Names() {
    infstr s = newinfstr(16);
    // Copied into a std::string before the buffer is tossed, so the result does not depend on it.
    std::string out = GetIDEVNames(s);
    tossinfstr(s);
    return out;
  }
  static std::string FieldNames() {
    infstr s = newinfstr(16);
    std::string out = GetIDEVDataFieldNames("\t", s);
    tossinfstr(s);
    return out;
  }
  static std::string DataString() {
    // The extra byte keeps the buffer non-empty when the total size is 0, as it is with only
    // "When" connected.
    std::vector<char> copy(static_cast<size_t>(GetIDEVsTotalDataSize()) + 1);
    GetIDEVsData(copy.data());
    infstr s = newinfstr(16);
    std::string out = GetIDEVsDataString(copy.data(), "\t", s);
    tossinfstr(s);
    return out;
  }
};

TEST_F(DataTest, WithOnlyWhenEveryTextIsEmptyAndTheSizeIsZero) {
  ConnectIDEV("When", WARN);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(FieldNames(), "");
  EXPECT_EQ(DataString(), "");
  EXPECT_EQ(GetIDEVsTotalDataSize(), 0);
}

TEST_F(DataTest, FieldNamesEndWithADelimiterUnlessTheLastDeviceEndsThem) {
  struct Case {
    std::vector<const char*> order;
    const char* names;
    const char* fields;
    const char* data;
  };
  // An unprinted record adds no field name, but it does add an empty text to the data: In2 before
  // In1 gives "n\tt" and "\t7\t256". In3 has no record at all, so it adds nothing to the data,
  // though the names before it still end with a tab.
  const Case cases[] = {
      {{"In1"}, "In1 ", "n\tt", "7\t256"},
      {{"In1", "In2"}, "In1 In2 ", "n\tt\t", "7\t256\t"},
      {{"In2", "In1"}, "In2 In1 ", "n\tt", "\t7\t256"},
      {{"In1", "In3"}, "In1 In3 ", "n\tt\t", "7\t256"},
  };
  for (const Case& c : cases) {
    for (const char* name : c.order) ConnectIDEV(name, WARN);
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(FieldNames(), c.fields) << c.names;
    EXPECT_EQ(DataString(), c.data) << c.names << ": a record with no printed field keeps its place";
    // Each case needs an empty list. Devices still connected would keep their old places, and the
    // order under test would not take effect.
    DisconnectIDEVs();
  }
}

TEST_F(DataTest, TheDataCopyHoldsEachRecordInListOrderAndEachDeviceReadsItsOwnPart) {
  ConnectIDEV("In2", WARN);
  ConnectIDEV("In3", WARN);
  ConnectIDEV("In1", WARN);
  // One byte from In2 and six from In1. In3 stands between them and adds none.
  EXPECT_EQ(GetIDEVsTotalDataSize(), 1 + 6);
  std::vector<char> copy(7);
  GetIDEVsData(copy.data());
  std::vector<UInt8> expected = Input(2).data;
  expected.insert(expected.end(), Input(1).data.begin(), Input(1).data.end());
  EXPECT_EQ(std::vector<UInt8>(copy.begin(), copy.end()), expected);
  infstr s = newinfstr(16);
  // The text is ignored here. The call is made so that each device notes the address it was given:
  // offset 0 for In2, offset 1 for In1.
  GetIDEVsDataString(copy.data(), ",", s);
  tossinfstr(s);
  EXPECT_EQ(Addresses(Input(2).dataSeen), Addresses({copy.data()}));
  EXPECT_EQ(Addresses(Input(1).dataSeen), Addresses({copy.data() + 1}));
  EXPECT_TRUE(Input(3).dataSeen.empty()) << "no data record, not asked";
}

TEST_F(DataTest, LongTextsComeBackWhole) {
  Input(1).dataText = std::string(700, 'x');
  Input(1).numFields = 5;  // more than the record has
  ConnectIDEV("In1", WARN);
  ConnectIDEV("In2", WARN);
  // The closing tab comes from In2, whose empty text follows the long one.
  EXPECT_EQ(DataString(), std::string(700, 'x') + "\t");
  EXPECT_EQ(FieldNames(), "n\tt\t") << "only the fields the record has";

  // In3 must be the only device with fields below, or the names of In1 would come first.
  DisconnectIDEVs();

  // 150 field names of 8 characters: past the 1,024 bytes a caller's buffer held.
  std::vector<std::pair<std::string, std::string>> fields;
  std::string expected;
  // The names take 150 * 8 = 1200 characters and the tabs between them 149, so 1349 in all. No tab
  // follows the last name, because In3 ends the list.
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "field%03d", i);
    fields.push_back({name, "Character"});
    expected += name;
    if (i < 149) expected += "\t";
  }
  Input(3).dataTemplate = device_test::Template(fields);
  // One byte for each Character field, so the record matches its template.
  Input(3).data.assign(150, 0);
  Input(3).numFields = 150;
  ConnectIDEV("In3", WARN);
  EXPECT_EQ(FieldNames(), expected);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DataTest, TheDataRecordIsAReadOnlyRecordVariableUnderTheDevicesName) {
  ConnectIDEV("In1", WARN);
  const SInt16 slot = var_name_to_index("In1", EM_Variables);
  // Index 0 means that the name was not found, as the check on In3 at the end shows.
  ASSERT_GT(slot, 0);
  const Variable& v = EM_Variables[slot];
  EXPECT_EQ(v.value, Input(1).data.data()) << "the device's own record, read live";
  EXPECT_EQ(v.type, get_type_num("In1 Data"));
  EXPECT_TRUE(v.read_only);
  // The storage belongs to the device, so the variable must neither free it nor write it back to
  // the script.
  EXPECT_FALSE(v.free_ok);
  EXPECT_FALSE(v.write_back_to_script);
  EXPECT_EQ(idev_internal::At(1)->dataSize, 6);

  Variable* n = Eval("In1->n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(*static_cast<SInt16*>(n->value), 7);
  const SInt16 nine = 9;
  // Overwrites the first two bytes in place. Assigning a new record could move the storage and
  // leave the variable pointing at the old one.
  std::memcpy(Input(1).data.data(), &nine, sizeof nine);
  n = Eval("In1->n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(*static_cast<SInt16*>(n->value), 9);

  ConnectIDEV("In3", WARN);
  EXPECT_EQ(var_name_to_index("In3", EM_Variables), 0) << "no data record, no variable";
}

}  // namespace
