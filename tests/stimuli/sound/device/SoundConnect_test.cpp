// Connecting the sound device, its tables and the messages it answers.
#include <cstdio>

#include "SoundDeviceSupport.h"
#include "runtime/devices/IDEVManager.h"

namespace {

using SoundConnect = SoundDeviceTest;

// The connect message fills in the parameters that the manager reads back, and it brings up the
// input face as well, so one call makes both faces reachable.
TEST_F(SoundConnect, ConnectingGivesTheDefaultDurationAndConnectsTheInputFace) {
  const OConnectParams c = Connect("ODEV_DEBUG_MODE_ON");
  EXPECT_STREQ(c.default_dur, "sound[]");
  EXPECT_EQ(c.handles_own_dur, 0);
  EXPECT_EQ(SndMgrVersion, 1);
  EXPECT_TRUE(sound_debug);
  EXPECT_FALSE(use_plaintalk);
  EXPECT_FALSE(useSys6) << "this system double-buffers";
  EXPECT_NE(Sound_StimulusList, nullptr);
  EXPECT_NE(Sound_ResFileList, nullptr);
  EXPECT_EQ(IDEVNameToRef("Sound"), SInt32('SNDi'));
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundConnect, TheDebugFlagLogsTheInitialisation) {
  // TearDown closes this file and resets the pointer, so the test does not.
  LogFP = std::tmpfile();
  ASSERT_NE(LogFP, nullptr);
  // Written in lower case here and in capitals above: the flag is matched without regard to case.
  Connect("odev_debug_mode_on");
  ODEVparams p{};
  Send('Oini', &p);
  Connect("");  // without "Flags" the debug flag stays
  EXPECT_TRUE(sound_debug);
  // A stream that was written must be flushed and repositioned before it is read.
  std::fflush(LogFP);
  std::rewind(LogFP);
  char line[128] = "";
  ASSERT_NE(std::fgets(line, sizeof line, LogFP), nullptr);
  // The line ends in a carriage return, where fgets does not stop, so equality also shows that
  // nothing was logged right after it.
  EXPECT_STREQ(line, "\t\t\t--- Sound ODEV v2.0 Initialized on Sound Mgr v0.1 ---\r");
}

TEST_F(SoundConnect, EachFaceHandsOverItsOwnTable) {
  CodeFuncPair* table = nullptr;
  EXPECT_EQ(SoundODEVmain('FUNC', 0, &table, 'SNDo'), 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0].msgCode, SInt32('Oply'));
  EXPECT_EQ(table[1].msgCode, SInt32('Oclr'));
  // A zero code ends the table, and loops over it depend on that.
  EXPECT_EQ(table[2].msgCode, 0);
  CodeFuncPair* input = nullptr;
  EXPECT_EQ(SoundODEVmain('FUNC', 0, &input, 'SNDi'), 1);
  int codes = 0;
  while (input[codes].msgCode) ++codes;
  EXPECT_EQ(codes, 12);
  char play[] = "Play";
  GetMsgCodeStruct name{play, 0};
  EXPECT_EQ(SoundODEVmain('SMSG', 0, &name, 'SNDo'), 0) << "no script procedures";
  EXPECT_EQ(SoundODEVmain('Oply', 0, nullptr, 'SNDo'), 0) << "play comes only through the table";
}

TEST_F(SoundConnect, TheManagerConnectsSoundLabelAndPlaysThroughTheTable) {
  Tone("t.aiff", 441);
  const SInt32 type = ODEVNameToRef("SoundLabel");
  ASSERT_GE(type, 0);
  EXPECT_EQ(ODEVtypeToQORX(static_cast<SInt16>(type)), SInt32('SNDo'));
  EXPECT_STREQ(GetODEVDuration(type), "sound[]");
  FakeSource attribs;
  attribs.Set("SoundFile", {"t.aiff"});
  ZYMList values = InitZYMList(0, Cstring, 2);
  const SInt32 ref = AllocODEVitem(reinterpret_cast<Ptr>(values), attribs.AsSource(), 0, type);
  KillList(values);
  SInt32 dur = -7;
  LoadODEVitem(ref, type, &dur, 0);
  // 441 frames at 44,100 Hz last 10 ms, which replaces the -7 passed in.
  EXPECT_EQ(dur, 10);
  SInt32 onset = -1, cleared = -1;
  PlayItem(type, ref, &onset, dur, nullptr);
  // SetUp puts the virtual clock at 1000, and nothing has moved it yet.
  EXPECT_EQ(onset, 1000);
  // Half of the 10 ms, so the clear reaches a sound that is still playing.
  Render(5);
  ClearItem(type, ref, &cleared);
  EXPECT_GE(cleared, onset);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace
