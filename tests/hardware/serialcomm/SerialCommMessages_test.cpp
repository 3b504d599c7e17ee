// The serial line shows no stimuli: its message table answers every
// stimulus message at once, and play and clear stamp the clock, so a
// "SerialOut" event placed like a stimulus keeps the trial's timing.
#include <gtest/gtest.h>

#include <string>

#include "foundations/memory/MemoryLayer.h"
#include "hardware/serialcomm/SerialCommExtension.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/QORX.h"
#include "runtime/timer/Timer.h"

namespace {

QORXProc SerialRowFor(const CodeFuncPair* table, SInt32 code) {
  for (const CodeFuncPair* row = table; row && row->msgCode; ++row)
    if (row->msgCode == code) return row->Func;
  return nullptr;
}

TEST(SerialCommMessages, StimulusMessagesAreAnsweredAndPlayAndClearStampTheClock) {
  CodeFuncPair* table = MakeSerialCommMessageTable();
  ASSERT_NE(table, nullptr);
  for (SInt32 code : {'Oini', 'Ocls', 'Ots ', 'Ote ', 'Osus', 'Ores', 'Oall', 'Ofre', 'Olod', 'Ould', 'Ospl', 'Omks',
                      'Onsa'}) {
    SCOPED_TRACE(testing::Message() << "message " << std::string(reinterpret_cast<const char*>(&code), 4));
    const auto proc = reinterpret_cast<QORXBlockProc>(SerialRowFor(table, code));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(0, nullptr, 0), 1);
  }
  for (SInt32 code : {'Ocon', 'Odcn', 'SMSG', 'PGPP'}) EXPECT_NE(SerialRowFor(table, code), nullptr);

  SetMillisecs(5000);
  SInt32 onset = -1, cleared = -1;
  OPlayParams play{};
  play.onset = &onset;
  reinterpret_cast<void (*)(OPlayParams*)>(SerialRowFor(table, 'Oply'))(&play);
  OClearParams clear{};
  clear.time = &cleared;
  reinterpret_cast<void (*)(OClearParams*)>(SerialRowFor(table, 'Oclr'))(&clear);
  EXPECT_GE(onset, 5000);
  EXPECT_GE(cleared, onset);
  EXPECT_LT(cleared, 6000);
  // Without a place for the time there is nothing to stamp.
  OPlayParams blind{};
  reinterpret_cast<void (*)(OPlayParams*)>(SerialRowFor(table, 'Oply'))(&blind);
  Free(reinterpret_cast<Ptr>(table));
}

}  // namespace
