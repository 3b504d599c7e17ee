#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "EventsTestSupport.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/events/KeyLayout.h"
#include "platform/memory/Memory.h"

namespace {

using KeysTest = EventsTest;

const UInt8* Bytes(const KeyMap map) { return reinterpret_cast<const UInt8*>(map); }

TEST_F(KeysTest, CommandPeriodShowsInTheKeyMapAndArrivesAsAKeyEvent) {
  InputDriver driver;
  driver.KeyDown(kVKPeriod, cmdKey);
  KeyMap keys;
  GetKeys(keys);
  EXPECT_TRUE(IsKeyDownInMap(keys, 55));
  EXPECT_TRUE(IsKeyDownInMap(keys, 47));

  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(e.message & charCodeMask, static_cast<UInt32>('.'));
  EXPECT_EQ((e.message & keyCodeMask) >> 8, 47u);
  EXPECT_TRUE(e.modifiers & cmdKey);

  driver.KeyUp(kVKPeriod);
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 55)) << "the Command key went up with the period";
  EXPECT_FALSE(IsKeyDownInMap(keys, 47));
}

TEST_F(KeysTest, KeyMapBitOrder) {
  // Key code k is bit (k & 7) of byte (k >> 3).
  struct {
    UInt8 code;
    int byte;
    UInt8 bit;
  } cases[] = {{0, 0, 0x01}, {7, 0, 0x80}, {8, 1, 0x01}, {47, 5, 0x80}, {55, 6, 0x80},
               {56, 7, 0x01}, {126, 15, 0x40}, {127, 15, 0x80}};
  for (const auto& c : cases) {
    SetKeyState(c.code, true);
    KeyMap keys;
    GetKeys(keys);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Bytes(keys)[i], i == c.byte ? c.bit : 0) << int{c.code} << " byte " << i;
    SetKeyState(c.code, false);
  }
  SetKeyState(200, true);  // no such key: nothing changes
  KeyMap keys;
  GetKeys(keys);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Bytes(keys)[i], 0);
  EXPECT_FALSE(IsKeyDownInMap(keys, 200));
}

TEST_F(KeysTest, ModifierKeysGiveModifierBits) {
  InputDriver driver;
  EXPECT_EQ(GetCurrentKeyModifiers(), 0);
  driver.HoldKey(55);
  driver.HoldKey(58);
  EXPECT_EQ(GetCurrentKeyModifiers(), 0x0900);  // Command and Option
  driver.HoldKey(56);
  driver.HoldKey(57);
  driver.HoldKey(59);
  EXPECT_EQ(GetCurrentKeyModifiers(), cmdKey | shiftKey | alphaLock | optionKey | controlKey);
  driver.ReleaseKey(55);
  EXPECT_EQ(GetCurrentKeyModifiers() & cmdKey, 0);
}

TEST_F(KeysTest, USLayoutCharacters) {
  struct {
    UInt8 code;
    UInt16 modifiers;
    UInt8 ch;
  } cases[] = {
      {0, 0, 'a'},          {0, shiftKey, 'A'},   {0, alphaLock, 'A'},  {0, controlKey, 0x01},
      {1, 0, 's'},          {18, 0, '1'},         {18, shiftKey, '!'},  {18, alphaLock, '1'},
      {47, 0, '.'},         {47, cmdKey, '.'},    {47, shiftKey, '>'},  {44, shiftKey, '?'},
      {36, 0, 0x0D},        {48, 0, 0x09},        {49, 0, ' '},         {51, 0, 0x08},
      {53, 0, 0x1B},        {76, 0, 0x03},        {82, 0, '0'},         {92, shiftKey, '9'},
      {123, 0, 0x1C},       {124, 0, 0x1D},       {125, 0, 0x1F},       {126, 0, 0x1E},
      {122, 0, 0x10},       {55, 0, 0},           {33, controlKey, 0x1B}, {10, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(USLayoutCharacter(c.code, c.modifiers), c.ch) << int{c.code} << " mods " << c.modifiers;
    UInt32 state = 7;
    EXPECT_EQ(KeyTranslate(nullptr, static_cast<UInt16>(c.modifiers | c.code), &state), c.ch);
    EXPECT_EQ(state, 0u);
  }
}

TEST_F(KeysTest, LayoutResourceTranslatesLikeTheTable) {
  std::vector<UInt8> bytes = USLayoutResourceBytes();
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())), noErr);
  HLock(h);
  for (int mods = 0; mods < 256; ++mods) {
    for (int code = 0; code < 128; ++code) {
      UInt16 keycode = static_cast<UInt16>((mods << 8) | code);
      UInt32 state = 0;
      ASSERT_EQ(KeyTranslate(*h, keycode, &state), KeyTranslate(nullptr, keycode, &state))
          << code << " mods " << mods;
    }
  }
  // The release bit does not change the character.
  EXPECT_EQ(KeyTranslate(*h, 0x80 | 0, nullptr), static_cast<UInt32>('a'));
  HUnlock(h);
  DisposeHandle(h);
}

TEST_F(KeysTest, DamagedLayoutResourceGivesNoCharacterAndReadsNothingBeyond) {
  std::vector<UInt8> bytes = USLayoutResourceBytes();
  // Cut inside the tables: codes past the cut answer 0 (the sanitizers
  // catch a read beyond the handle).
  Handle cut = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &cut, 2 + 256 + 2 + 40), noErr);
  EXPECT_EQ(KeyTranslate(*cut, 0, nullptr), static_cast<UInt32>('a'));
  EXPECT_EQ(KeyTranslate(*cut, 47, nullptr), 0u);
  Handle tiny = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &tiny, 10), noErr);
  EXPECT_EQ(KeyTranslate(*tiny, 0, nullptr), 0u);
  // A modifier byte that names a table beyond the count.
  bytes[2 + 0x02] = 9;
  EXPECT_EQ(KeyTranslateBytes(bytes.data(), bytes.size(), shiftKey | 0, nullptr), 0u);

  LMSetMemErr(memFullErr);
  KeyTranslate(*cut, 0, nullptr);
  EXPECT_EQ(LMGetMemErr(), memFullErr) << "the caller's last memory error is kept";
  LMSetMemErr(noErr);
  DisposeHandle(cut);
  DisposeHandle(tiny);
}

TEST_F(KeysTest, RandomLayoutBytesNeverReadOutside) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    size_t size = rng() % 1400;
    Handle h = NewHandle(static_cast<Size>(size));
    ASSERT_NE(h, nullptr);
    for (size_t i = 0; i < size; ++i) (*h)[i] = static_cast<char>(rng());
    for (int k = 0; k < 64; ++k) {
      UInt32 state = 1;
      UInt32 ch = KeyTranslate(*h, static_cast<UInt16>(rng()), &state);
      EXPECT_LE(ch, 0xFFu);
      EXPECT_EQ(state, 0u);
    }
    DisposeHandle(h);
  }
}

TEST_F(KeysTest, EveryPrintableCharacterHasAKeyThatTypesIt) {
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    UInt8 code = 0xFF;
    UInt16 mods = 0xFFFF;
    ASSERT_TRUE(USLayoutKeyForCharacter(static_cast<UInt8>(ch), &code, &mods)) << ch;
    EXPECT_EQ(USLayoutCharacter(code, mods), ch);
    EXPECT_LT(code, 65) << "main keys before the keypad: " << ch;
  }
  UInt8 code;
  EXPECT_FALSE(USLayoutKeyForCharacter(0xA5, &code, nullptr));  // a bullet: no key types it
}

}  // namespace
