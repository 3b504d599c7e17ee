// The screen output device's main: the messages it answers itself, the
// type switch and its refusal of other types, connecting two types,
// per-trial port drawing, the script procedures with their parameter
// cells, and the port of an event.
#include "stimuli/screen/device/ScreenODEV.h"

#include <cstdio>
#include <tuple>

#include "ScreenTestSupport.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/trials/TrialAccess.h"
#include "stimuli/screen/device/ScreenTypes.h"

namespace {

// Sends four-character messages to the screen device's main and checks the answers, the global
// status and the ports on screen. The fixture builds by hand what a run would supply: a device
// list, a trial with its events, and text stimuli tied to ports. Script procedures take two steps,
// as in a run: 'PGPP' turns parameter strings into cells, then the procedure's own code is sent
// with those cells and the event that put it up. The last test goes through the registry and the
// device manager instead of calling the main directly.
class ScreenODEVTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen_test::ResetScreenODEV();
  }
  void TearDown() override {
    screen_test::ResetScreenODEV();
    // Both lists are globals that only some tests create. They are cleared after being killed
    // because Devices builds a list only when it finds none.
    if (TrialList) KillList(TrialList);
    TrialList = nullptr;
    if (odevs) KillList(odevs);
    odevs = nullptr;
    ScreenTest::TearDown();
  }

  static SInt16 Send(SInt32 msg, void* params, SInt32 ID) { return ScreenODEVmain(msg, 0, params, ID); }

  // Connected output devices, in this order: their indexes are event types.
  static void Devices(std::vector<SInt32> ids) {
    if (!odevs) odevs = InitZYMList(sizeof(ODEV), structure, 4);
    for (SInt32 id : ids) {
      ODEV rec{};
      rec.ID = id;
      AddToZYMList(odevs, &rec, 0);
    }
  }

  // Trial 1 of the run with events of (name, device index, stimulus).
  static void Trial(const std::vector<std::tuple<const char*, SInt32, SInt32>>& events) {
    TrialRec rec{};
    rec.NumEvents = static_cast<SInt16>(events.size());
    const SInt16 recIndex = AddToZYMList(Experiment.TrialRecs, &rec, 0);
    // Taken before the events are added, so that it is the index of the first of them.
    const SInt16 first = Experiment.Events->count;
    for (const auto& [name, type, stim] : events) {
      EventRec er{};
      er.Name = AddToZYMList(Experiment.EventNames, name, 0);
      er.Type = type;
      Qor_EventType ev{};
      ev.Rec = AddToZYMList(Experiment.EventRecs, &er, 0);
      ev.Stimulus = stim;
      AddToZYMList(Experiment.Events, &ev, 0);
    }
    TrialList = InitZYMList(sizeof(TrialType), structure, 2);
    TrialType t{1, recIndex, first, 0};
    AddToZYMList(TrialList, &t, 0);
  }

  static SInt16 Param(const char* text) { return AddToZYMList(Experiment.ParamStrings, text, 0); }

  // A text stimulus in `port`: its attribute set and a pair, loaded or not.
  static SInt32 TextIn(SInt16 port, bool loaded, bool substim = false) {
    // Static, since the pairs keep its address after the call. A non-null address is what makes a
    // stimulus count as loaded; these tests do not look at the bytes.
    static char pixels[4];
    TextSwitching('Oini', 0, nullptr, 'TEXT');
    TextAttributes set{-1, port};
    TextandAttribsPair pair{};
    pair.stim = 0;
    pair.attribs = AddToZYMList(Text_AttributesList, &set, 0);
    pair.bits.baseAddr = loaded ? pixels : nullptr;
    pair.is_substim = substim ? 1 : 0;
    return AddToZYMList(TextandAttribsPairList, &pair, 0);
  }

  // The cells 'PGPP' makes for `proc` with the parameter strings given.
  Ptr* Cells(SInt32 proc, std::vector<SInt16> strings, SInt32 ID = 'TEXT') {
    SInt16 count = static_cast<SInt16>(strings.size());
    GetQORXActionParamParams pp{proc, &count, strings.empty() ? nullptr : strings.data(), nullptr, 1, 0};
    Send('PGPP', &pp, ID);
    return pp.return_params;
  }

  // Runs a screen procedure as the run-time does, put up by `event`.
  static SInt16 Run(SInt32 proc, Ptr* cells, SInt16 event, SInt32 ID = 'TEXT') {
    QORXActionParams ap{1, cells, 0, event, 1};
    return Send(proc, &ap, ID);
  }

  SInt16 PortFrom(const char* text) {
    FakeSource s;
    s.Set("Port", {text});
    return Port(s);
  }
};

TEST_F(ScreenODEVTest, MessagesTheMainAnswersWithoutAType) {
  InitializeStruct init{};
  EXPECT_EQ(Send('INIT', &init, 'NONE'), 1);
  EXPECT_EQ(Send('DINI', nullptr, 'NONE'), 1);

  FILE* out = std::tmpfile();
  FILE* in = std::tmpfile();
  ASSERT_TRUE(out && in);
  // There is something to read, so a position still at 0 shows that the read message left the file
  // alone.
  std::fputs("stored", in);
  std::rewind(in);
  ODEVparams disk{};
  disk.quickToDisk.file = out;
  EXPECT_EQ(Send('Owtb', &disk, 'NONE'), 1);
  disk.quickFromDisk.file = in;
  EXPECT_EQ(Send('Ordb', &disk, 'NONE'), 1);
  EXPECT_EQ(std::ftell(out), 0L) << "nothing written";
  EXPECT_EQ(std::ftell(in), 0L) << "nothing read";
  std::fclose(out);
  std::fclose(in);
  EXPECT_EQ(messages.count(), 0u) << "no type was reached";
}

TEST_F(ScreenODEVTest, AnUnknownTypeIsReportedAndCancelsTheRun) {
  // Stays false only if control leaves at the failing message instead of returning from it.
  bool after = false;
  EXPECT_FALSE(Completes([&] {
    ODEVparams p{};
    Send('Ots ', &p, 'ABCD');
    after = true;
  }));
  EXPECT_FALSE(after);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Screen Manager Error");
  EXPECT_EQ(messages.last().text, "Not connected for type ABCD {SCR98}");
}

TEST_F(ScreenODEVTest, TheFirstConnectionSetsTheWindowUpAndTheSecondKeepsTheTrialMark) {
  FakeSource first, second;
  first.Set("BackColor", {"red"}).Set("PBoardNameDelimiter", {"|"});
  second.Set("BackColor", {"blue"}).Set("PBoardNameDelimiter", {"#"});
  ODEVparams p{};
  p.connect.exp_attribs = first.AsSource();
  // An arbitrary value, to show that connecting stores 0 here rather than leaving the field as it
  // was.
  p.connect.handles_own_dur = 7;
  EXPECT_EQ(Send('Ocon', &p, 'TEXT'), 1);
  EXPECT_STREQ(p.connect.default_dur, "500");
  EXPECT_EQ(p.connect.handles_own_dur, 0);
  EXPECT_TRUE(ScreenODEV_status.Textconnected);
  // Marks a trial as begun by hand. If the second connection repeated the whole set-up, this mark
  // would be lost along with the colour and delimiter of the first source.
  ScreenODEV_status.block_started = 1;

  p = ODEVparams{};
  p.connect.exp_attribs = second.AsSource();
  EXPECT_EQ(Send('Ocon', &p, 'PICT'), 1);
  EXPECT_STREQ(p.connect.default_dur, "0");
  EXPECT_TRUE(ScreenODEV_status.PICTconnected);
  EXPECT_TRUE(ScreenODEV_status.block_started) << "the second connection clears nothing";
  EXPECT_EQ(ExperimentWindow.backColor, (RGBColor{65535, 0, 0})) << "set up from the first source only";
  EXPECT_EQ(pboard_name_delimiter, '|');

  struct Case {
    SInt32 id;
    const char* dur;
  };
  for (const Case& c : {Case{'DOC ', "MOUSE[CLICK] KEY[ANY]"}, Case{'KEYS', "MOUSE[CLICK] KEY[ANY]"},
                        Case{'PARA', "MOUSE[CLICK] KEY[ANY]"}, Case{'PBRD', "0"}}) {
    p = ODEVparams{};
    Send('Ocon', &p, c.id);
    EXPECT_STREQ(p.connect.default_dur, c.dur);
  }
  EXPECT_TRUE(ScreenODEV_status.Docconnected && ScreenODEV_status.PasteBoardconnected);
  p = ODEVparams{};
  // Disconnecting drops the flag of the one type and leaves the others connected.
  Send('Odcn', &p, 'TEXT');
  EXPECT_FALSE(ScreenODEV_status.Textconnected);
  EXPECT_TRUE(ScreenODEV_status.PICTconnected);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ScreenODEVTest, EachTypeHandsOverItsPlayAndClearAndRefusesWhatItDoesNotServe) {
  // The pairs come in a fixed order, play before clear, and end with a zero code. The functions
  // are stored without their real type, so the play entry is cast before it is called.
  for (SInt32 id : {'TEXT', 'PICT', 'DOC ', 'KEYS', 'PARA', 'PBRD'}) {
    CodeFuncPair* table = nullptr;
    EXPECT_EQ(Send('FUNC', &table, id), 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0].msgCode, SInt32('Oply'));
    EXPECT_EQ(table[1].msgCode, SInt32('Oclr'));
    EXPECT_EQ(table[2].msgCode, 0);
    SInt32 onset = -1;
    // No stimulus has been loaded for any of the types, yet play must still stamp the onset, as
    // the start value of -1 would show.
    OPlayParams play{0, &onset, 100, nullptr};
    reinterpret_cast<ODEVPlayProc>(table[0].Func)(&play);
    EXPECT_GE(onset, 0);
    ODEVparams p{};
    EXPECT_EQ(Send('Ocls', &p, id), 1) << "nothing to do is no failure";
    // Without attribute sets only text answers; a board never makes one and
    // so has nothing to refuse.
    EXPECT_EQ(Send('Omks', &p, id), id == 'TEXT' || id == 'PBRD' ? 1 : 0);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ScreenODEVTest, ProcedureNamesInAnyCase) {
  struct Case {
    const char* name;
    SInt16 answer;
    SInt32 code;
  };
  // "ClearScreens" has a known name as its beginning and is still refused, so the whole name has
  // to match.
  for (const Case& c : {Case{"clearscreen", 1, 'ocls'}, Case{"CLEARSCREEN", 1, 'ocls'},
                        Case{"vTrackMouse", 1, 'ovtm'}, Case{"ClearScreens", 0, 0}, Case{"", 0, 0}}) {
    for (SInt32 id : {'TEXT', 'PBRD', 'KEYS'}) {
      GetMsgCodeStruct m{const_cast<char*>(c.name), 0};
      EXPECT_EQ(Send('SMSG', &m, id), c.answer) << c.name;
      EXPECT_EQ(m.msgCode, c.code) << c.name;
    }
  }
}

class TrialPorts : public ScreenODEVTest {
 protected:
  void SetUp() override {
    ScreenODEVTest::SetUp();
    FakeSource trialPorts;
    // An empty flag list leaves the window in the mode where the start of a trial draws the ports.
    // The test of event ports switches that mode by hand.
    trialPorts.Set("ScreenFlags", {});
    Open(trialPorts);
    one = PortFrom("100 200 100 80 2");
    two = PortFrom("500 200 300 80 2");
  }
  SInt16 one = -1, two = -1;
};

// Port one holds two loaded stimuli and counts 2. Port two holds one that is not loaded and one
// that belongs to a paste board, neither of which counts, so it stays at 0 and is erased.
TEST_F(TrialPorts, OnlyPortsOfLoadedStimuliAreDrawnAndTheRestErased) {
  TextIn(one, true);
  TextIn(one, true);
  TextIn(two, false);
  TextIn(two, true, true);  // part of a paste board
  // Drawn beforehand, so that finding it absent later proves an erasure and not merely that
  // nothing was drawn.
  DrawStimPort(two, nullptr);
  ODEVparams p{};
  Send('Ots ', &p, 'TEXT');
  EXPECT_EQ(PortAt(one).use_count, 2);
  EXPECT_EQ(PortAt(two).use_count, 0);
  EXPECT_EQ(PortAt(one).status, STIM_PORT_PRESENT);
  EXPECT_EQ(PortAt(two).status, STIM_PORT_ABSENT) << "erased";
  EXPECT_TRUE(ScreenODEV_status.block_started);

  // The mark set by the first type's message keeps the second from counting again, which would
  // give 4. The end of the trial clears both the mark and the counts.
  Send('Ots ', &p, 'PICT');
  EXPECT_EQ(PortAt(one).use_count, 2) << "once per trial, not once per type";

  Send('Ote ', &p, 'TEXT');
  EXPECT_EQ(PortAt(one).use_count, 0);
  EXPECT_EQ(PortAt(two).use_count, 0);
  EXPECT_FALSE(ScreenODEV_status.block_started);
  Send('Ots ', &p, 'TEXT');
  EXPECT_EQ(PortAt(one).use_count, 2) << "counted again from zero";
}

// The trial is still marked as begun, but no port is counted or drawn, even though a loaded
// stimulus uses one.
TEST_F(TrialPorts, EventPortModeLeavesPortsToTheStimuli) {
  ExperimentWindow.flags.stim_port_mode = EVENT_PORTS;
  TextIn(one, true);
  ODEVparams p{};
  Send('Ots ', &p, 'TEXT');
  EXPECT_EQ(PortAt(one).use_count, 0);
  EXPECT_EQ(PortAt(one).status, STIM_PORT_ABSENT);
  EXPECT_TRUE(ScreenODEV_status.block_started);
}

class ScreenProcedures : public TrialPorts {
 protected:
  void SetUp() override {
    TrialPorts::SetUp();
    // The order matters: the trial's events refer to these devices by index, 0 for text and 1 for
    // key sequences.
    Devices({'TEXT', 'KEYS'});
    const SInt32 a = TextIn(one, true), b = TextIn(two, true);
    // "First" is event 0 in port one, "Second" is event 1 in port two, and "Keys" is event 2,
    // which has no port.
    Trial({{"First", 0, a}, {"Second", 0, b}, {"Keys", 1, 0}});
  }
};

TEST_F(ScreenProcedures, APortProcedureActsOnItsEventOrOnTheEventThatPutItUp) {
  // The text "null" gives an empty cell, which means the event passed to Run. Event 1 is "Second",
  // so port two is drawn.
  Ptr* cells = Cells('odsp', {Param("null")});
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells[0], nullptr);
  EXPECT_EQ(Run('odsp', cells, 1), 1);
  EXPECT_EQ(PortAt(two).status, STIM_PORT_PRESENT) << "the event that put the action up";
  EXPECT_EQ(PortAt(one).status, STIM_PORT_ABSENT);

  cells = Cells('odsp', {Param("First")});
  const EventSpec spec = *reinterpret_cast<EventSpec*>(cells[0]);
  EXPECT_EQ(spec.event, 0);
  EXPECT_EQ(spec.trial, 1);
  // Put up by event 1 again, but the cell now names "First", so port one is drawn instead.
  Run('odsp', cells, 1);
  EXPECT_EQ(PortAt(one).status, STIM_PORT_PRESENT);

  // Put up by event 0, while the number in the cell points to event 1; only port two is erased.
  Run('oesp', Cells('oesp', {Param("1")}), 0);
  EXPECT_EQ(PortAt(two).status, STIM_PORT_ABSENT) << "an event given by its number";
  Run('ocls', nullptr, 0);
  EXPECT_EQ(PortAt(one).status, STIM_PORT_ABSENT);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ScreenProcedures, APortProcedureOnAKeySequenceIsRefused) {
  // Event 2 is a key sequence, for which no port can be found. With a cancel procedure in place
  // the run ends; the direct call below, made without one, returns -1 instead.
  EXPECT_FALSE(Completes([&] { Run('ocsp', nullptr, 2); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Screen Manager Error");
  EXPECT_EQ(messages.last().text, "Not connected for type KEYS {SCR98}\r\rTrial 1, Event Keys");
  EXPECT_EQ(get_event_stim_port(1, 2), -1) << "without a cancel procedure: no port";
}

TEST_F(ScreenProcedures, AnIntegerParameterThatIsNotOneIsReported) {
  // The last two fields are the number of parameters and one letter for the kind of each; d asks
  // for an integer.
  const CustomProcType probe{"Probe", 'prob', 1, 2, "dd"};
  SInt16 strings[] = {Param("x1"), Param("12")};
  SInt16 count = 2;
  EXPECT_FALSE(Completes([&] { screen_get_proc_params(&count, strings, &probe, 1, 0); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "x1 in \"Probe\" should be an integer.{SCR21}\r\rTrial 1, Event First");

  messages.clear();
  // The count is both input and output, so it is set again before each call.
  count = 2;
  // Without a cancel procedure the bad text is still reported, but the cells are built all the
  // same and the number read from "x1" is 0.
  Ptr* cells = screen_get_proc_params(&count, strings, &probe, 1, 0);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(*reinterpret_cast<SInt16*>(cells[0]), 0) << "no leading digits";
  EXPECT_EQ(*reinterpret_cast<SInt16*>(cells[1]), 12);
  EXPECT_EQ(cells[2], nullptr) << "the spare cell";

  const CustomProcType three{"Three", 'thre', 1, 3, "dcs"};
  count = 1;
  // Starts at the second string, so "12" is the only parameter supplied to a procedure that takes
  // three. The count comes back as 3 and the cells left over are null.
  cells = screen_get_proc_params(&count, strings + 1, &three, 1, 0);
  EXPECT_EQ(count, 3) << "the procedure's own count comes back";
  EXPECT_EQ(cells[1], nullptr) << "a parameter not given";
}

// A missing text or an unknown event name cancels the build, and a call
// made anyway does nothing rather than read string 0 or act on another event.
TEST_F(ScreenProcedures, RefusedParametersCancelTheBuildAndRunNothing) {
  // Makes index 0 a valid colour. If a missing parameter were taken as string 0, the default
  // colour would turn red and the comparison with the earlier colour would show it.
  Param("red");  // string 0
  EXPECT_FALSE(Completes([&] { Cells('osdc', {}); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("{SCR21}"), std::string::npos);
  EXPECT_NE(messages.last().text.find("\"SetDefaultColor\""), std::string::npos);

  EXPECT_FALSE(Completes([&] { Cells('odsp', {Param("Nowhere")}); }));

  messages.clear();
  const RGBColor before = ExperimentWindow.defaultColor;
  Ptr* cells = Cells('osdc', {Param("NULL")});
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(Run('osdc', cells, 0), 1);
  EXPECT_EQ(ExperimentWindow.defaultColor, before);

  // An unknown name must not end up like "null", which falls back to the event given to Run. With
  // that fallback, port two would be drawn here.
  cells = Cells('odsp', {Param("Nowhere")});
  Run('odsp', cells, 1);
  EXPECT_EQ(PortAt(two).status, STIM_PORT_ABSENT) << "not the event that put it up";
  EXPECT_EQ(PortAt(one).status, STIM_PORT_ABSENT);

  // The same procedure with a valid name does change the colour, so the unchanged colour above was
  // not due to a procedure that never works.
  Run('osdc', Cells('osdc', {Param("red")}), 0);
  EXPECT_EQ(ExperimentWindow.defaultColor, (RGBColor{65535, 0, 0}));
}

TEST_F(ScreenODEVTest, NamedAttributeSetsAreFoundFromTheLast) {
  FakeSource none;
  Open(none);
  TextSwitching('Oini', 0, nullptr, 'TEXT');
  const SInt16 a = AddToZYMList(Screen_StringList, "Big", 0);
  const SInt16 b = AddToZYMList(Screen_StringList, "Small", 0);
  // The sets get indexes 0 to 4, and a label of -1 marks one without a name. "Big" labels sets 0
  // and 3, and the search from the end returns 3. Case is ignored, and an unknown name or a null
  // list gives -1.
  for (SInt16 label : {a, SInt16(-1), b, a, SInt16(-1)}) {
    TextAttributes set{label, 0};
    AddToZYMList(Text_AttributesList, &set, 0);
  }
  EXPECT_EQ(get_named_attribs_index(Text_AttributesList, "big"), 3);
  EXPECT_EQ(get_named_attribs_index(Text_AttributesList, "SMALL"), 2);
  EXPECT_EQ(get_named_attribs_index(Text_AttributesList, "Medium"), -1);
  EXPECT_EQ(get_named_attribs_index(nullptr, "Big"), -1);
}

}  // namespace

namespace {

// Through the registry and the output-device manager, as a run connects it.
TEST_F(ScreenODEVTest, TheManagerConnectsTheDeviceAndBindsEachTypesPlayAndClear) {
  // The experiment has to exist before the devices are registered, because connecting reads the
  // back colour and delimiter from it. Both are checked at the end.
  Script({"Exp::\r  BackColor: red\r  PBoardNameDelimiter: &\r"}, "Exp");
  Register({});
  const SInt32 text = ODEVNameToRef("Text");
  const SInt32 keys = ODEVNameToRef("KeySequence");
  ASSERT_GE(text, 0);
  ASSERT_GE(keys, 0);
  EXPECT_EQ(ODEVtypeToQORX(static_cast<SInt16>(text)), SInt32('TEXT'));
  EXPECT_STREQ(GetODEVDuration(text), "500");
  EXPECT_STREQ(GetODEVDuration(keys), "MOUSE[CLICK] KEY[ANY]");
  EXPECT_TRUE(ScreenODEV_status.Textconnected && ScreenODEV_status.Docconnected);
  SInt32 onset = -1, cleared = -1;
  // Reached by device index rather than by type code, so this also checks that the play and clear
  // functions were bound to the right device. Both times start at -1 and must be filled in.
  PlayItem(text, 0, &onset, 500, nullptr);
  ClearItem(text, 0, &cleared);
  EXPECT_GE(onset, 0);
  EXPECT_GE(cleared, onset);
  SInt32 ID = 0, code = 0;
  SInt16 enable = 0;
  // The manager searches its devices for the procedure name and returns the code to send.
  EXPECT_EQ(FindODEVproc("ReverseVideo", &ID, &code, &enable), 1);
  EXPECT_EQ(code, SInt32('orv '));
  EXPECT_EQ(ExperimentWindow.backColor, (RGBColor{65535, 0, 0})) << "the window set up from the experiment";
  EXPECT_EQ(pboard_name_delimiter, '&');
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().header + ": " + messages.last().text : "");
}

}  // namespace
