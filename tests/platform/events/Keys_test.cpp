/*
 * Follows a key from its press to the character it types. The driver's presses show in the key
 * map, the modifier bits and the event queue, while KeyTranslate turns a key code with its
 * modifiers into characters, either from the built-in US table (a null layout) or from the bytes
 * of a layout resource. Most layouts here start from USLayoutResourceBytes and are then used
 * whole, cut short, damaged or given a dead key. Dead keys work through a state the caller keeps,
 * so the calls for one run of typing must share that variable and come in typing order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "EventsTestSupport.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/events/KeyLayout.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

using KeysTest = EventsTest;

// Looks at the map as it lies in memory, so the bit positions can be checked without regard to the
// array's element type or the machine's byte order.
const UInt8* Bytes(const KeyMap map) { return reinterpret_cast<const UInt8*>(map); }

TEST_F(KeysTest, CommandPeriodShowsInTheKeyMapAndArrivesAsAKeyEvent) {
  InputDriver driver;
  // The modifier given with the key is pressed as a key of its own, which is why code 55 shows in
  // the map beside 47.
  driver.KeyDown(kVKPeriod, cmdKey);
  KeyMap keys;
  GetKeys(keys);
  EXPECT_TRUE(IsKeyDownInMap(keys, 55));
  EXPECT_TRUE(IsKeyDownInMap(keys, 47));

  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.what, keyDown);
  // The low byte of the message holds the character and the next byte the key code. Here the low
  // 16 bits are 0x2F2E: key 47 and the period.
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
    // All sixteen bytes are compared, so a bit set in the wrong place is caught as well as a
    // missing one. For key 47 the byte is 47 >> 3 = 5 and the bit is 47 & 7 = 7, giving 0x80 there
    // and 0 elsewhere. The key is let go afterwards so that the next case starts from an empty
    // map.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Bytes(keys)[i], i == c.byte ? c.bit : 0) << int{c.code} << " byte " << i;
    SetKeyState(c.code, false);
  }
  // Codes end at 127. By the same arithmetic 200 would land in byte 25, beyond the sixteen of the
  // map, so both setting and asking must check the range.
  SetKeyState(200, true);  // no such key: nothing changes
  KeyMap keys;
  GetKeys(keys);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Bytes(keys)[i], 0);
  EXPECT_FALSE(IsKeyDownInMap(keys, 200));
}

// The bits are worked out from the modifier keys that are down at the moment, with no event
// involved. 0x0900 is 0x0100 for Command plus 0x0800 for Option.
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
  // Shift and Caps Lock part on the digits: Shift turns key 18 into '!', Caps Lock leaves it '1',
  // while both make key 0 an 'A'. A code with no character, such as the Command key 55, answers 0.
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
    // The state starts at a leftover value on purpose. The built-in table has no dead keys, so a
    // translation must ignore the 7 and leave 0 behind.
    UInt32 state = 7;
    // The key code fills the low byte and the modifiers the high byte, so Shift with key 18 is
    // 0x0200 | 0x12 = 0x0212.
    EXPECT_EQ(KeyTranslate(nullptr, static_cast<UInt16>(c.modifiers | c.code), &state), c.ch);
    EXPECT_EQ(state, 0u);
  }
}

TEST_F(KeysTest, LayoutResourceTranslatesLikeTheTable) {
  std::vector<UInt8> bytes = USLayoutResourceBytes();
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())), noErr);
  // KeyTranslate gets the bare pointer *h, so the block is locked to keep it from moving during
  // the calls.
  HLock(h);
  for (int mods = 0; mods < 256; ++mods) {
    for (int code = 0; code < 128; ++code) {
      UInt16 keycode = static_cast<UInt16>((mods << 8) | code);
      UInt32 state = 0;
      // This runs for 256 x 128 = 32,768 combinations. ASSERT ends the test at the first
      // difference, where EXPECT could print thousands.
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
  // The layout begins with 2 bytes, a 256-byte map from modifiers to tables and a 2-byte table
  // count. The 40 bytes kept after these hold the first table's codes 0 to 39, so key 0 still
  // types 'a' and key 47 is gone.
  ASSERT_EQ(PtrToHand(bytes.data(), &cut, 2 + 256 + 2 + 40), noErr);
  EXPECT_EQ(KeyTranslate(*cut, 0, nullptr), static_cast<UInt32>('a'));
  EXPECT_EQ(KeyTranslate(*cut, 47, nullptr), 0u);
  Handle tiny = nullptr;
  // Ten bytes end inside the modifier map, so there is no table to look in, even for key 0.
  ASSERT_EQ(PtrToHand(bytes.data(), &tiny, 10), noErr);
  EXPECT_EQ(KeyTranslate(*tiny, 0, nullptr), 0u);
  // A modifier byte that names a table beyond the count.
  bytes[2 + 0x02] = 9;
  // shiftKey is 0x0200, so the lookup reads entry 2 of the modifier map, the one just set to 9.
  // The table number must be checked against the count before it is used as an offset.
  EXPECT_EQ(KeyTranslateBytes(bytes.data(), bytes.size(), shiftKey | 0, nullptr), 0u);

  // An error is planted first so that a translation that overwrites it is noticed. It is cleared
  // again below, so that it does not linger for later memory calls.
  LMSetMemErr(memFullErr);
  KeyTranslate(*cut, 0, nullptr);
  EXPECT_EQ(LMGetMemErr(), memFullErr) << "the caller's last memory error is kept";
  LMSetMemErr(noErr);
  DisposeHandle(cut);
  DisposeHandle(tiny);
}

TEST_F(KeysTest, RandomLayoutBytesNeverReadOutside) {
  // A fixed seed repeats the same bytes and key codes on each run, so a failing round can be
  // reproduced.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 0 to 1,399. That covers an empty handle, headers cut short, and room for
    // eight whole 128-byte tables after the first 260 bytes.
    size_t size = rng() % 1400;
    Handle h = NewHandle(static_cast<Size>(size));
    ASSERT_NE(h, nullptr);
    for (size_t i = 0; i < size; ++i) (*h)[i] = static_cast<char>(rng());
    // The state is carried from call to call, so random records are
    // looked up as dead keys too.
    UInt32 state = 1;
    for (int k = 0; k < 64; ++k) {
      UInt32 ch = KeyTranslate(*h, static_cast<UInt16>(rng()), &state);
      EXPECT_EQ(ch & ~0x00FF00FFu, 0u) << "at most two characters, in bits 16-23 and 0-7";
      EXPECT_LE(state, 0xFFFFu) << "a state names a record of the layout or none";
    }
    DisposeHandle(h);
  }
}

// The US layout with one dead key added: the grave key (50) in the plain
// table accents e and a, and types itself when nothing completes it.
std::vector<UInt8> LayoutWithGraveAccent() {
  std::vector<UInt8> bytes = USLayoutResourceBytes();
  // The dead-key list comes last in the layout, so the empty count can be cut off and a list with
  // one record put in its place.
  bytes.resize(bytes.size() - 2);  // its dead-key count of 0
  // Numbers are 16 bits wide with the high byte first; completions are pairs of the character
  // typed and the character that replaces it. The plain table itself still holds '`' for key 50.
  // It is this record that makes the key wait.
  const UInt8 record[] = {0, 1,         // one record
                          0, 50,        // plain table, the grave key
                          0, 2,         // two completions
                          'e', 0x8F,    // e grave
                          'a', 0x88,    // a grave
                          0, '`'};      // no completion: the accent alone
  bytes.insert(bytes.end(), std::begin(record), std::end(record));
  return bytes;
}

TEST_F(KeysTest, DeadKeyWaitsForTheNextPress) {
  const std::vector<UInt8> bytes = LayoutWithGraveAccent();
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())), noErr);
  HLock(h);
  // The bit lies just above the 7-bit key code and marks a release.
  constexpr UInt16 kUp = 0x80;
  struct Step {
    UInt16 keycode;
    UInt32 result;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Key 50 answers 0 and leaves its accent in the state; key 14, an 'e', then completes it to
  // 0x8F. Key 1 has no completion, so both characters come in one result, the accent in the upper
  // half: 0x600073 for '`' and 's'. With Shift another table is used, which the record does not
  // name, so '~' types at once.
  const Case cases[] = {
      {"completed", {{50, 0}, {14, 0x8F}}},
      {"second completion", {{50, 0}, {0, 0x88}}},
      {"no completion gives both", {{50, 0}, {1, (UInt32{'`'} << 16) | 's'}}},
      {"a release keeps the accent", {{50, 0}, {kUp | 50, '`'}, {14, 0x8F}}},
      {"state ends after the completion", {{50, 0}, {14, 0x8F}, {14, 'e'}}},
      {"shifted is no dead key", {{shiftKey | 50, '~'}, {14, 'e'}}},
      {"an accent on an accent", {{50, 0}, {50, (UInt32{'`'} << 16) | '`'}}},
  };
  for (const Case& c : cases) {
    // One state runs through all the steps of a case. A fresh one for each step would lose the
    // pending accent.
    UInt32 state = 0;
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(KeyTranslate(*h, c.steps[i].keycode, &state), c.steps[i].result) << c.name << " step " << i;
    EXPECT_EQ(state, 0u) << c.name;
  }

  // A pending accent shows in the state; one that names no record is none.
  UInt32 state = 0;
  KeyTranslate(*h, 50, &state);
  EXPECT_NE(state, 0u);
  // The layout has a single record, so 9 names none. The key must type plainly and the bad state
  // be cleared, not looked up.
  state = 9;
  EXPECT_EQ(KeyTranslate(*h, 14, &state), static_cast<UInt32>('e'));
  EXPECT_EQ(state, 0u);
  EXPECT_EQ(KeyTranslate(*h, 50, nullptr), static_cast<UInt32>('`')) << "with no state the accent comes at once";
  HUnlock(h);
  DisposeHandle(h);
}

TEST_F(KeysTest, CutDeadKeyRecordIsNoDeadKey) {
  std::vector<UInt8> bytes = LayoutWithGraveAccent();
  // This takes away the closing accent pair and the replacement for 'a'. The whole record is then
  // disregarded, even its intact first completion, and the key types its table character with
  // nothing pending.
  bytes.resize(bytes.size() - 3);  // the record's end is missing
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())), noErr);
  UInt32 state = 0;
  EXPECT_EQ(KeyTranslate(*h, 50, &state), static_cast<UInt32>('`'));
  EXPECT_EQ(state, 0u);
  DisposeHandle(h);
}

// The application's own layout resource is the built-in table, and plain,
// Shift and Caps Lock type apart through it.
TEST_F(KeysTest, ApplicationLayoutResourceIsTheUSLayout) {
  const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
  SInt16 ref = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GT(ref, 0) << path;
  // Get1Resource searches the current resource file alone, which is the one just opened, so a
  // layout from another open file cannot stand in for it.
  Handle kchr = Get1Resource('KCHR', 0);
  ASSERT_NE(kchr, nullptr);
  const std::vector<UInt8> built = USLayoutResourceBytes();
  // The sizes must agree before the bytes are compared, since memcmp reads built.size() bytes from
  // the resource.
  ASSERT_EQ(GetHandleSize(kchr), static_cast<Size>(built.size()));
  EXPECT_EQ(std::memcmp(*kchr, built.data(), built.size()), 0);

  struct {
    UInt8 code;
    UInt8 plain, shifted, caps;
  } cases[] = {{0, 'a', 'A', 'A'}, {18, '1', '!', '1'}, {47, '.', '>', '.'}, {49, ' ', ' ', ' '}};
  HLock(kchr);
  UInt32 state = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(KeyTranslate(*kchr, c.code, &state), c.plain) << int{c.code};
    EXPECT_EQ(KeyTranslate(*kchr, shiftKey | c.code, &state), c.shifted) << int{c.code};
    EXPECT_EQ(KeyTranslate(*kchr, alphaLock | c.code, &state), c.caps) << int{c.code};
  }
  // One state served all twelve translations, so a dead key anywhere among them would have left
  // something here or changed the next result.
  EXPECT_EQ(state, 0u);
  HUnlock(kchr);
  // Closing the file also releases the resources loaded from it, so the handle is not disposed of
  // separately and must not be used after this.
  CloseResFile(ref);
}

TEST_F(KeysTest, EveryPrintableCharacterHasAKeyThatTypesIt) {
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    // Both start at values that no lookup gives, so an answer that leaves one unset fails the
    // checks below.
    UInt8 code = 0xFF;
    UInt16 mods = 0xFFFF;
    ASSERT_TRUE(USLayoutKeyForCharacter(static_cast<UInt8>(ch), &code, &mods)) << ch;
    EXPECT_EQ(USLayoutCharacter(code, mods), ch);
    // Digits are on the main keys and on the keypad: '0' is also key 82. The lookup has to prefer
    // the main key.
    EXPECT_LT(code, 65) << "main keys before the keypad: " << ch;
  }
  UInt8 code;
  EXPECT_FALSE(USLayoutKeyForCharacter(0xA5, &code, nullptr));  // a bullet: no key types it
}

}  // namespace
