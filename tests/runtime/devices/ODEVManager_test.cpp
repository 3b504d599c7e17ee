// The output-device manager: connecting on first use, default durations,
// state correction from the last device to the first, the run-level
// messages, the stimulus operations and their blocks, and the faults that
// must send nothing.
#include "DeviceTestSupport.h"

namespace {

using device_test::Log;
using device_test::MakeOutput;
using device_test::Output;

// Outputs use slots 4 to 7, so Output(5) steers Out2 and Module(5) counts its messages. The
// manager's own index is a different number: it follows the order of connection and starts at 0.
struct OutputTest : DeviceTest {
  void SetUp() override {
    DeviceTest::SetUp();
    MakeOutput<4>("Out1");
    MakeOutput<5>("Out2");
    MakeOutput<6>("Out3");
    Module(7).handles = device_test::OutputCodes();  // no 'Oply', no 'Oclr'
    // 'Oclr' is supplied through a function row instead, so 'Oply' is the one code Mute lacks and
    // its refusal can be put down to that.
    Module(7).rows = {{'Oclr', device_test::P(device_test::OutputProcs<7>::Clear)}};
    Register({{"Out1(OUT1:ODEV)", ModuleMain<4>},
              {"Out2(OUT2:ODEV)", ModuleMain<5>},
              {"Out3(OUT3:ODEV)", ModuleMain<6>},
              {"Mute(MUTE:ODEV)", ModuleMain<7>}});
  }
  static SInt16 Count() { return odevs ? odevs->count : 0; }
};

TEST_F(OutputTest, ADeviceConnectsOnceOnFirstUseWithItsDefaultDuration) {
  Output(5).defaultDur = "MOUSE[CLICK] KEY[ANY]";
  Output(5).handlesOwn = 1;
  // The lookup by name is also what connects. The first two calls give indices 0 and 1, and the
  // third finds index 0 again despite the different case.
  EXPECT_EQ(ODEVNameToRef("Out1"), 0);
  EXPECT_EQ(ODEVNameToRef("Out2"), 1);
  EXPECT_EQ(ODEVNameToRef("out1"), 0);
  EXPECT_EQ(Module(4).Count('Ocon'), 1u) << "'Ocon' once";
  EXPECT_STREQ(GetODEVDuration(0), "500") << "no text of its own";
  EXPECT_STREQ(GetODEVDuration(1), "MOUSE[CLICK] KEY[ANY]");
  EXPECT_EQ(ODEVHandlesOwnDuration(0), 0);
  EXPECT_EQ(ODEVHandlesOwnDuration(1), 1);
  EXPECT_EQ(ODEVtypeToQORX(1), SInt32('OUT2'));
  EXPECT_EQ(IsQORXSecured('OUT1'), 1);

  // A named string, because defaultDur holds only the pointer and the text has to last until Out3
  // connects.
  const std::string longText(80, 'd');
  Output(6).defaultDur = longText.c_str();
  EXPECT_EQ(ODEVNameToRef("Out3"), 2);
  // Of the 80 characters the first 59 are kept; longer text is cut without a message.
  EXPECT_EQ(GetODEVDuration(2), longText.substr(0, 59));

  char name[32];
  EXPECT_NE(ODEVRefToName(1, name), 0);
  EXPECT_STREQ(name, "Out2");
  // An index of -1 still fills in a name, the text for an unknown device, so callers can print the
  // result either way.
  EXPECT_EQ(ODEVRefToName(-1, name), 1);
  EXPECT_EQ(std::string(name), ConstantString(ODEV_MGR_MESSAGES, ODUOS, "?"));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OutputTest, NamesThatGiveNoOutputDeviceAreRefusedWithoutAMessage) {
  // With one good device connected, a count of 1 at the end shows that the refused names added no
  // entry.
  ODEVNameToRef("Out1");
  EXPECT_EQ(ODEVNameToRef("Mute"), -1) << "no 'Oply'";
  EXPECT_EQ(ODEVNameToRef("Nothing"), -1);
  EXPECT_EQ(ODEVNameToRef(nullptr), -1);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(IsQORXSecured('MUTE'), 0);
}

TEST_F(OutputTest, TheDefaultsSourceGoesWithTheConnectionOnlyWhenAsked) {
  static char marker[4];
  builder_test::MakeBuilder(0);
  // Makes the builder's defaults source a known address that can be recognised when it reaches a
  // device.
  for (CodeFuncPair& row : Module(0).rows)
    if (row.msgCode == 'BS4D') row.Func = device_test::P(+[]() -> Ptr { return marker; });
  qorx_test::AddTestingQORX("Original(ORIG)", ModuleMain<0>);
  ReadAvailableQorExtensions();
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  ODEVNameToRef("Out1");
  EXPECT_EQ(Output(4).expAttribsSeen, marker);
  // Turns the passing of defaults off for later connections: Out1 has already seen the marker, and
  // Out2 gets null.
  ODEVsGetDefaults(0);
  ODEVNameToRef("Out2");
  EXPECT_EQ(Output(5).expAttribsSeen, nullptr);
}

TEST_F(OutputTest, StatesAreCorrectedFromTheLastDeviceToTheFirst) {
  // 0x15 is 21 in decimal, the number each device logs with 'Oini', so the experiment's flags are
  // shown to travel with that message.
  Experiment.Flags = 0x15;
  ODEVNameToRef("Out1");
  ODEVNameToRef("Out2");
  ODEVNameToRef("Out3");
  Log().clear();
  InitODEVs();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Out3 Oini 21", "Out2 Oini 21", "Out1 Oini 21"}));
  Log().clear();
  SuspendODEVs();
  ResumeODEVs();
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Out3 Osus", "Out2 Osus", "Out1 Osus", "Out3 Ores", "Out2 Ores", "Out1 Ores"}));
  Log().clear();
  CloseODEVs();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Out3 Ocls", "Out2 Ocls", "Out1 Ocls"}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OutputTest, ADeviceConnectedLaterIsBroughtToTheOthersState) {
  ODEVNameToRef("Out1");
  InitODEVs();
  ODEVNameToRef("Out2");
  // Loading the module sends 'INIT' and 'FUNC'; the connection then adds 'Ocon' and the step to
  // the current state.
  EXPECT_EQ(Module(5).Messages(), (std::vector<SInt32>{'INIT', 'FUNC', 'Ocon', 'Oini'}));
  SuspendODEVs();
  ODEVNameToRef("Out3");
  // The others are suspended by now, but Out3 cannot skip a step: it is initialised first and then
  // suspended.
  EXPECT_EQ(Module(6).Messages(), (std::vector<SInt32>{'INIT', 'FUNC', 'Ocon', 'Oini', 'Osus'}));
}

TEST_F(OutputTest, TrialMessagesReachOnlyInitialisedDevicesAndFreeReachesEvery) {
  ODEVNameToRef("Out1");
  ODEVNameToRef("Out2");
  struct Case {
    void (*setState)();
    size_t reached;
  };
  // The rows depend on their order, since each starts from the state the row before it left:
  // suspending follows initialising, and resuming follows suspending.
  const Case cases[] = {{CloseODEVs, 0}, {InitODEVs, 2}, {SuspendODEVs, 0}, {ResumeODEVs, 2}};
  for (const Case& c : cases) {
    c.setState();
    // Cleared after the state change, so that only the trial messages are counted.
    Log().clear();
    TrialStartODEVs();
    TrialEndODEVs();
    // Start and end make two messages for each device reached, so four with both devices and none
    // when they are closed or suspended.
    EXPECT_EQ(Log().size(), 2 * c.reached);
  }
  Log().clear();
  TrialStartODEVs();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Out1 Ots ", "Out2 Ots "}));

  Log().clear();
  // 'Ofre' goes to the devices without changing their state, so DisconnectODEVs still has to close
  // them before it disconnects.
  FreeODEVs();
  DisconnectODEVs();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Out1 Ofre", "Out2 Ofre", "Out2 Ocls", "Out1 Ocls", "Out1 Odcn 0",
                                             "Out2 Odcn 0"}))
      << "freed while initialised, closed from the last, disconnected in list order";
  EXPECT_EQ(odevs, nullptr);
  EXPECT_EQ(IsQORXSecured('OUT1'), 0);
  // A second call finds no list and must do nothing.
  DisconnectODEVs();
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OutputTest, StimulusOperationsCarryTheirBlocksByIndex) {
  ODEVNameToRef("Out1");
  ODEVNameToRef("Out2");
  Log().clear();
  char values[4], attribs[4];
  // The last argument is the device index, so this and the calls below go to Out2. Out1 is
  // connected to show that it is left alone.
  EXPECT_EQ(AllocODEVitem(values, attribs, 2, 1), 100);
  SInt32 dur = 500;
  // The device may replace the duration through the pointer it is given: 500 goes in and 1200
  // comes back.
  Output(5).ownDuration = 1200;
  EXPECT_EQ(LoadODEVitem(100, 1, &dur, LOADED), 1100);
  EXPECT_EQ(dur, 1200) << "the stimulus's own duration";
  EXPECT_EQ(UnloadODEVitem(1100, 1), 0);

  char buf[kStimStringSize] = "old";
  // StimRef2String and SplitStimRefNum both send 'Ospl'. The difference is the attribute list,
  // which is null here and refs in the second call.
  EXPECT_EQ(StimRef2String(1, 7, buf), buf);
  EXPECT_STREQ(buf, "stim 7");
  EXPECT_EQ(Output(5).attribRefsSeen, nullptr);
  ZYMList refs = InitZYMList(sizeof(Ptr), structure, 1);
  EXPECT_STREQ(SplitStimRefNum(1, 8, refs, buf), "stim 8");
  EXPECT_EQ(Output(5).attribRefsSeen, refs);
  EXPECT_EQ(NewStimOldAttribs(1, 8, refs), 101);
  EXPECT_EQ(Output(5).contentSeen, refs);
  // The list belongs to the test, so it is killed only after the last call that receives it.
  KillList(refs);

  SInt32 onset = 0, actual = 0, cleared = 0;
  Output(5).onset = 4321;
  Output(5).clearTime = 4800;
  PlayItem(1, 101, &onset, 300, &actual);
  ClearItem(1, 101, &cleared);
  EXPECT_EQ(onset, 4321);
  EXPECT_EQ(actual, 1);
  EXPECT_EQ(cleared, 4800);

  FILE* f = std::tmpfile();
  // Takes no device index: every connected device gets the same open file, which is why 'Ordb' is
  // the one entry in Out1's log.
  ODEVsBinFromDisk(f);
  EXPECT_EQ(Output(4).fileSeen, f);
  EXPECT_EQ(Output(5).fileSeen, f);
  std::fclose(f);

  EXPECT_EQ(LogOf("Out2"), (std::vector<std::string>{"Oall 2", "Olod 100", "Ould 1100", "Ospl 7", "Ospl 8", "Onsa 8",
                                                     "Oply 101 300", "Oclr 101", "Ordb"}));
  EXPECT_TRUE(LogOf("Out1") == std::vector<std::string>{"Ordb"});
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OutputTest, ActionsOfDevicesAreFoundByNameAndPreparedByID) {
  Module(5).actions = {{"Flash", 'Flsh'}};
  SInt32 id = 0, code = 0;
  // Nothing is connected yet. Unlike FindIDEVproc, this search also covers registered devices and
  // connects the one that knows the name.
  EXPECT_EQ(FindODEVproc("Flash", &id, &code, nullptr), 1);
  EXPECT_EQ(id, SInt32('OUT2'));
  EXPECT_EQ(code, SInt32('Flsh'));
  EXPECT_EQ(Count(), 1) << "connected by the lookup";
  EXPECT_EQ(Module(5).Count('Ocon'), 1u);
  EXPECT_EQ(FindODEVproc("Flash", &id, &code, nullptr), 1);
  EXPECT_EQ(Module(5).Count('Ocon'), 1u);
  EXPECT_EQ(FindODEVproc("Dance", &id, &code, nullptr), 0);

  Ptr parsed[2] = {};
  Output(5).returnParams = parsed;
  SInt16 count = 2;
  SInt16 indices[2] = {3, 4};
  // The pointer the device returns is handed back unchanged; an ID of -1 gives null.
  EXPECT_EQ(GetODEVprocParams('OUT2', 'Flsh', &count, indices, 1, 2), parsed);
  EXPECT_EQ(LogOf("Out2").back(), "PGPP Flsh 2");
  EXPECT_EQ(GetODEVprocParams(-1, 'Flsh', &count, indices, 1, 2), nullptr);
}

TEST_F(OutputTest, NoDeviceMeansNothingIsSent) {
  ODEVNameToRef("Out1");
  Log().clear();
  char buf[kStimStringSize] = "kept";
  // Distinct starting values, so that a write by any of the calls would show in the checks at the
  // end.
  SInt32 dur = 5, at = 9;
  // ODEVNameToRef gives -1 for a refused name. Passing that on is allowed and silent: results are
  // 0 or null, and the output values stay as they were.
  EXPECT_EQ(AllocODEVitem(nullptr, nullptr, 1, -1), 0);
  EXPECT_EQ(LoadODEVitem(3, -1, &dur, 0), 0);
  EXPECT_EQ(UnloadODEVitem(3, -1), 0);
  EXPECT_EQ(SplitStimRefNum(-1, 3, nullptr, buf), nullptr);
  EXPECT_EQ(StimRef2String(-1, 3, buf), nullptr);
  EXPECT_EQ(NewStimOldAttribs(-1, 3, nullptr), 0);
  PlayItem(-1, 3, &at, 100, &dur);
  ClearItem(-1, 3, &at);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(dur, 5);
  EXPECT_EQ(at, 9);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OutputTest, AnIndexPastTheListIsACheckedFaultThatSendsNothing) {
  ODEVNameToRef("Out1");
  Log().clear();
  char buf[kStimStringSize] = "";
  SInt32 at = 0;
  // With one device connected, 0 is the only valid index, so 1 is already past the end. Unlike -1,
  // such an index is reported, once for each call.
  const std::vector<std::function<void()>> operations = {
      [] { EXPECT_EQ(AllocODEVitem(nullptr, nullptr, 1, 1), 0); },
      [&] { EXPECT_EQ(StimRef2String(1, 3, buf), nullptr); },
      [&] { PlayItem(1, 3, &at, 100, nullptr); },
      [&] { ClearItem(5, 3, &at); },
      [] { EXPECT_EQ(SendODEV(2, 'Ots ', 0, nullptr, USE_TYPE), 0); },
      [] { EXPECT_EQ(ODEVtypeToQORX(1), 0); },
  };
  for (const auto& operation : operations) {
    messages.clear();
    operation();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.last().text.find("ref<ListSize(odevs)"), std::string::npos);
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(OutputTest, AMessageNoModuleAnswersIsReportedWithItsCodes) {
  // Has to come before the connection, so that Out1 is connected without 'Oall' among its codes.
  Module(4).handles.erase(std::find(Module(4).handles.begin(), Module(4).handles.end(), SInt32('Oall')));
  ODEVNameToRef("Out1");
  // An answered allocation would show this number, so a result of 0 proves that the device was not
  // reached.
  Output(4).nextRef = 55;
  EXPECT_EQ(AllocODEVitem(nullptr, nullptr, 1, 0), 0) << "an allocation nobody answered gives 0";
  ASSERT_EQ(messages.count(), 1u);
  char text[256];
  // The message takes its two codes as eight single characters: four for the device 'OUT1' and
  // four for the message 'Oall'.
  std::snprintf(text, sizeof text, ConstantString(ODEV_MGR_MESSAGES, ODMFE, ""), 'O', 'U', 'T', '1', 'O', 'a', 'l',
                'l');
  EXPECT_EQ(messages.last().text, text);
  EXPECT_EQ(messages.last().header, GlobalString(sc_PROGRAM_ERROR));
  EXPECT_EQ(messages.last().defaultCode, MSG_OK);
}

}  // namespace
