// The keyboard input device "Key": its main, its life cycle, the sampler,
// the change analysis with its two rings, and the poll.
#include "runtime/devices/KeyIDEV.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/KeyLayout.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"
#include "runtime/devices/ExpDataFields.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/timer/Timer.h"

using namespace key_strings;

keybd_states* keybd_state_table = nullptr;
SInt16 keybd_ringsize = 0;
KeyStruct pressed_keys_HIST[kKeyHistorySize];
KeyStruct released_keys_HIST[kKeyHistorySize];
SInt16 crnt_idx_pressed = 0, last_idx_pressed = 0;
SInt16 crnt_idx_released = 0, last_idx_released = 0;
KeyMap all_last_keys_MAP = {};
KeyMap special_keys_MAP = {};
ZYMList MaskStructList = nullptr;
ZYMList MaskArrayList = nullptr;
KeyDataRec keyData = {};
SInt16 saveKeySeq = 0;
SInt16 bufferPos = 0;
SInt16 printSequence = 0;
Handle theKeyBd = nullptr;
Handle keyDataTemplate = nullptr;
char** keyStringList = nullptr;

namespace {

// Two slots are what GetKeyEvent works with: it samples into slot 0 and compares with slot 1.
constexpr SInt16 kRingSize = 2;
// The sampler's own look at the key map, so a tap between two samples
// still comes as one press and one release.
KeyPressMarks sampledPresses;
constexpr SInt16 kListGrowth = 5;
constexpr SInt16 kMaxKeysPerMap = 10;
constexpr SInt16 kProgramErrorIcon = 11;

// Tick count after the last poll that saw a change: the keyboard is read
// at most once a tick after a change.
UInt32 lastTicks = 0;
short keyStringCount = 0;

const unsigned char kTemplateName[] =
    "\x11"
    "Key Data Template";
// The first byte holds the length, 0x11 for 17 characters; with the literal's closing NUL that
// makes 19 bytes. Changing the name means changing the length byte too.
static_assert(sizeof kTemplateName == 1 + 17 + 1);
const unsigned char kRingFullBeep[] =
    "\x0E"
    "Incorrect beep";
const unsigned char kSequenceFullBeep[] =
    "\x0E"
    "Incorrect Beep";

// The modifier keys and the bit each gives.
struct SpecialKey {
  UInt8 code;
  SInt16 bit;
};
constexpr SpecialKey special_keys[] = {{55, KEY_CMD},    {56, KEY_SHIFT},   {57, KEY_CAPS},    {58, KEY_OPTION},
                                       {61, KEY_OPTION}, {54, KEY_CONTROL}, {59, KEY_CONTROL}, {62, KEY_CONTROL}};

// 0 means an ordinary key; map_keys uses that to tell the keys it lists from the modifiers it only
// adds up.
SInt16 ModifierBit(UInt8 code) {
  for (const SpecialKey& k : special_keys)
    if (k.code == code) return k.bit;
  return 0;
}

// Equal code lists share one index in `MaskArrayList`, so comparing the index is enough. The
// action lists stay out of it, because a new mask always comes with a fresh one.
SInt16 compareKeyMasks(const void* item, const void* stored) {
  return static_cast<const KeyMask*>(item)->maskArray == static_cast<const KeyMask*>(stored)->maskArray ? 0 : 1;
}

bool SameMap(const KeyMap a, const KeyMap b) { return std::memcmp(a, b, sizeof(KeyMap)) == 0; }
void CopyMap(KeyMap to, const KeyMap from) { std::memcpy(to, from, sizeof(KeyMap)); }
bool EmptyMap(const KeyMap m) { return !(m[0] | m[1] | m[2] | m[3]); }

// Only the indices are reset. The old entries stay in the arrays but are not read again before
// they are overwritten.
void EmptyRings() {
  crnt_idx_pressed = last_idx_pressed = 0;
  crnt_idx_released = last_idx_released = 0;
}

bool RingsEmpty() { return crnt_idx_pressed == last_idx_pressed && crnt_idx_released == last_idx_released; }

// The layout's character for a key code with modifier bits, as a signed
// 8-bit value.
SInt16 Translate(UInt16 keycode, UInt32* state) {
  const UInt32 c = KeyTranslate(theKeyBd ? *theKeyBd : nullptr, keycode, state);
  // The cast makes characters above 127 negative: 0xE9 becomes -23. TokenCode casts a typed
  // character the same way, so the two can be compared.
  return static_cast<SInt8>(c & 0xFF);
}

// Echoes one change of the saved sequence to the key-sequence stimulus,
// when one is loaded.
void Echo(char c) {
  char chars[1] = {c};
  // The block points at a local character, so it is valid only during the send.
  KeySeqChange change{1, chars};
  SendQORXInGroup(kKeySequenceStimulus, 0, 1, kKeySequenceChange, 0, &change);
}

// `bufferPos` must be above 0. SaveTyped checks that for a typed backspace, and in the full case
// it stands at kKeySeqMax.
void RemoveLastSaved() {
  keyData.seqBuf[--bufferPos] = 0;
  Echo(8);
}

// Saves a typed character; false when the sequence was full, which takes
// its last character back instead.
bool SaveTyped(char ch) {
  if (ch == 8) {
    // A backspace on an empty sequence counts as saved, but nothing changes and nothing is echoed.
    if (bufferPos > 0) RemoveLastSaved();
    return true;
  }
  // The last character that fits goes to index 510 and its NUL to 511, the end of `seqBuf`.
  if (bufferPos < kKeySeqMax) {
    keyData.seqBuf[bufferPos++] = ch;
    keyData.seqBuf[bufferPos] = 0;
    Echo(ch);
    return true;
  }
  // Going from 511 back to 510 characters makes room, so the next character typed is accepted
  // again.
  RemoveLastSaved();
  Beep(kSequenceFullBeep);
  return false;
}

// The code list of mask `index`.
SInt16* MaskCodes(SInt16 index, SInt16* count) {
  auto* mask = static_cast<KeyMask*>(GetFromList(MaskStructList, index));
  return GetIndexArrayFromList(MaskArrayList, mask->maskArray, count);
}

// A mask matches when one of its codes does, so the tokens of a condition are alternatives. `ch`
// is the character KeyPoll worked out for the key and matters only to the any-key code.
bool Matches(SInt16 maskIndex, const KeyStruct& key, char ch) {
  SInt16 count = 0;
  const SInt16* codes = MaskCodes(maskIndex, &count);
  const bool press = !(key.ascii & KEY_RELEASED);
  for (SInt16 i = 0; codes && i < count; ++i) {
    const auto code = static_cast<UInt16>(codes[i]);
    if (code == kAnyKeyCode && press && ch) return true;
    // The whole value must agree, modifiers and release mark included: Shift with a gives 0x200 +
    // 97 = 609, which the plain code 97 does not match.
    if (codes[i] == key.ascii) return true;
    // A raw code ignores modifiers and matches the press as well as the release. A negative
    // character code has the top bit set too, but its low 15 bits are at least 0x7F80, far above
    // the key codes 0 to 127 that map_keys lists.
    if ((code & kRawKeyCode) && (code & 0x7FFF) == static_cast<UInt16>(key.code)) return true;
  }
  return false;
}

// Reports the actions of every mask the key matches; true when one was.
bool Report(const KeyStruct& key, char ch) {
  bool reported = false;
  for (SInt16 m = 0; MaskStructList && m < MaskStructList->count; ++m) {
    if (!Matches(m, key, ch)) continue;
    // The handler may take an action off the list while it runs.
    for (SInt16 a = 0;;) {
      // The list is fetched anew on every turn, since the handler may have changed it.
      ZYMList refs = static_cast<KeyMask*>(GetFromList(MaskStructList, m))->actionRefs;
      if (!refs || a >= refs->count) break;
      const Ptr action = *static_cast<Ptr*>(GetFromList(refs, a));
      DoIDEVMaskAction(action, keyData.time);
      reported = true;
      // Step on only if the same action still stands at `a`. With actions P and Q, when P removes
      // itself Q moves to index 0; `a` stays 0 and Q is still run.
      if (a < refs->count && *static_cast<Ptr*>(GetFromList(refs, a)) == action) ++a;
    }
  }
  return reported;
}

CodeFuncPair* MessageTable() {
  // Static, because KeyIDEVmain hands out its address and the caller reads it after the return.
  // The entry with code 0 ends the table.
  static CodeFuncPair table[] = {
      {kIDEVConnect, reinterpret_cast<QORXProc>(KeyConnect)},
      {kIDEVInit, reinterpret_cast<QORXProc>(KeyInit)},
      {kIDEVSuspend, reinterpret_cast<QORXProc>(KeySuspend)},
      {kIDEVResume, reinterpret_cast<QORXProc>(KeyResume)},
      {kIDEVMakeMask, reinterpret_cast<QORXProc>(MakeKeyMask)},
      {kIDEVAddMaskAction, reinterpret_cast<QORXProc>(AddKeyMaskAction)},
      {kIDEVDelMaskAction, reinterpret_cast<QORXProc>(DelKeyMaskAction)},
      {kIDEVPoll, reinterpret_cast<QORXProc>(KeyPoll)},
      {kIDEVFlush, reinterpret_cast<QORXProc>(KeyFlush)},
      {kIDEVClose, reinterpret_cast<QORXProc>(KeyClose)},
      {kIDEVDisconnect, reinterpret_cast<QORXProc>(KeyDisconnect)},
      {kIDEVGetDataString, reinterpret_cast<QORXProc>(GetKeyDataString)},
      {0, nullptr},
  };
  return table;
}

}  // namespace

const char* KeyString(short slot, const char* fallback) {
  // Any slot outside the loaded list, or an empty entry in it, gives the fallback, so messages can
  // be shown before the strings are loaded.
  if (!keyStringList || slot < 0 || slot >= keyStringCount || !keyStringList[slot]) return fallback;
  return keyStringList[slot];
}

void KeyCancelMessage(const char* text) {
  MsgPrint(KeyString(KIE, "Keyboard Input Device"), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
}

// ---- Life cycle ------------------------------------------------------------------------------

SInt16 KeyConnect(Ptr, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  if (MaskStructList) {
    // Connected already: its masks stay.
    AssertFailure("!MaskStructList", __LINE__, __FILE__);
  } else {
    MaskArrayList = InitIndexList(kListGrowth);
    MaskStructList = InitZYMList(sizeof(KeyMask), structure, kListGrowth);
    // MakeKeyMask counts on this comparison to get the existing mask back for a condition with the
    // same code list.
    if (MaskStructList) MaskStructList->compare = compareKeyMasks;
  }
  if (!keyDataTemplate) keyDataTemplate = GetNamedResource('dfld', kTemplateName);
  if (!keyDataTemplate) AssertFailure("keyDataTemplate", __LINE__, __FILE__);
  keyData = {};
  // Read once at connect. It sets the number of fields announced here and also decides whether
  // GetKeyDataString adds the sequence, so the two agree.
  printSequence = ExpDataFieldsContain("KEY_SEQUENCE") ? 1 : 0;
  // Without the template the three outputs stay as the caller set them.
  if (keyDataTemplate) {
    *dataTemplate = keyDataTemplate;
    *dataBuffer = reinterpret_cast<Ptr>(&keyData);
    *numFieldsToPrint = printSequence ? 2 : 1;
  }
  return 1;
}

SInt16 KeyInit() {
  // A table left by an earlier init is used again and only cleared, so a second init without a
  // close does not leak it.
  if (!keybd_state_table) {
    keybd_state_table = reinterpret_cast<keybd_states*>(NewPtrClear(kRingSize * sizeof(keybd_states)));
    if (!keybd_state_table) {
      KeyCancelMessage("Unable to allocate memory for ring buffer {K4}");
      return 0;
    }
  }
  std::memset(keybd_state_table, 0, kRingSize * sizeof(keybd_states));
  keybd_ringsize = kRingSize;
  if (!theKeyBd) {
    theKeyBd = GetResource('KCHR', 0);
    if (!theKeyBd) {
      char text[64];
      std::snprintf(text, sizeof text, "Error %hd while loading keyboard layout", ResError());
      MsgPrint("Program Error", kProgramErrorIcon, text, ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
    } else {
      // Keeps the memory manager from purging the layout while `theKeyBd` is held; Translate reads
      // through the handle for every key.
      HNoPurge(theKeyBd);
    }
  }
  bufferPos = 0;
  keyData.seqBuf[0] = 0;
  saveKeySeq = 0;
  keyData.keys[0] = 0;
  std::memset(special_keys_MAP, 0, sizeof special_keys_MAP);
  // A key map is four 32-bit words: the code's upper bits pick the word, its low five the bit.
  // Code 55 gives word 1, bit 23.
  for (const SpecialKey& k : special_keys) special_keys_MAP[k.code >> 5] |= UInt32{1} << (k.code & 31);

  // Keys still down from an earlier run are not this run's releases: the
  // state starts empty and so do the rings.
  std::memset(all_last_keys_MAP, 0, sizeof all_last_keys_MAP);
  EmptyRings();
  // The keys held now are the sampler's reference; taps before the run
  // are not its presses.
  sampledPresses.primed = false;
  // The result is dropped; the call is for its effect. Keys already down are copied to slot 1, so
  // holding them on is no change for the first poll.
  GetKeyEvent();
  // A run's first poll reads the keyboard whatever tick it comes in.
  lastTicks = TickCount() - 1;
  return 0;
}

SInt16 KeySuspend() { return 1; }
SInt16 KeyResume() { return 1; }

void KeyFlush() {
  if (!keybd_state_table || !keybd_ringsize) {
    AssertFailure("keybd_state_table && keybd_ringsize", __LINE__, __FILE__);
    return;
  }
  // Zeroing slot 1 makes keys that are still held look like a change to GetKeyEvent. They bring no
  // second press, because check_key compares with `all_last_keys_MAP`, which is left alone here.
  std::memset(keybd_state_table, 0, keybd_ringsize * sizeof(keybd_states));
  // Keys waiting in the rings are buffered input too.
  EmptyRings();
}

// Ends a run but not the connection: masks and their actions stay until KeyDisconnect. With the
// table null, KeyPoll returns 0 without sampling.
SInt16 KeyClose() {
  if (keybd_state_table) DisposePtr(reinterpret_cast<Ptr>(keybd_state_table));
  keybd_state_table = nullptr;
  keybd_ringsize = 0;
  if (theKeyBd) ReleaseResource(theKeyBd);
  theKeyBd = nullptr;
  return 1;
}

SInt16 KeyDisconnect() {
  if (keyDataTemplate) ReleaseResource(keyDataTemplate);
  keyDataTemplate = nullptr;
  // Each mask owns its action list, and the mask entry holds the pointer to it. These lists must
  // go first, since they cannot be reached once `MaskStructList` is gone.
  for (SInt16 m = 0; MaskStructList && m < MaskStructList->count; ++m) {
    auto* mask = static_cast<KeyMask*>(GetFromList(MaskStructList, m));
    if (mask->actionRefs) KillList(mask->actionRefs);
  }
  if (MaskStructList) KillList(MaskStructList);
  MaskStructList = nullptr;
  if (MaskArrayList) KillList(MaskArrayList);
  MaskArrayList = nullptr;
  return 1;
}

// ---- Sampling and change analysis -----------------------------------------------------------

keybd_states* GetKeyEvent() {
  if (!keybd_state_table) return nullptr;
  GetKeysSince(keybd_state_table[0].keys, &sampledPresses);
  keybd_state_table[0].time = GetMillisecs();
  // Only the keys are compared, not the time, which moves on even when the keyboard is idle.
  if (SameMap(keybd_state_table[0].keys, keybd_state_table[1].keys)) return nullptr;
  keybd_state_table[1] = keybd_state_table[0];
  // The pointer leads into the table, so it holds only until the next changed sample, flush or
  // close.
  return &keybd_state_table[1];
}

// Works in two passes: the first collects the key codes and adds up the modifiers, the second
// decodes. Modifier codes lie between 54 and 62, after many ordinary keys, so decoding in a single
// pass would miss them.
SInt16 map_keys(const KeyMap map, KeyStruct* keys, UInt32 pollTime, bool presses) {
  SInt16 count = 0;
  SInt16 modifiers = 0;
  for (UInt8 code = 0; code < 128; ++code) {
    if (!IsKeyDownInMap(map, code)) continue;
    if (const SInt16 bit = ModifierBit(code)) {
      modifiers |= bit;
      continue;
    }
    // Modifiers do not count toward the ten. The eleventh ordinary key gives -1, and check_key
    // then puts none of this map into the ring.
    if (count == kMaxKeysPerMap) {
      KeyCancelMessage(KeyString(CKE, "More than ten keys changed at once.{K3}"));
      return -1;
    }
    keys[count++].code = code;
  }
  // The translation state runs on through every call for this map and starts at 0, so nothing
  // carries over from an earlier sample.
  UInt32 state = 0;
  for (SInt16 i = 0; i < count; ++i) {
    KeyStruct& k = keys[i];
    const auto code = static_cast<UInt16>(k.code);
    const auto shift = static_cast<UInt16>(modifiers & KEY_SHIFT);
    const auto caps = static_cast<UInt16>(modifiers & KEY_CAPS);
    // The three values differ in which modifier goes into the translation instead of staying a
    // bit. For Shift with a on a US layout, `ascii` is 97 + 0x200 = 609, `ascii_with_shift` is 65
    // ('A') and `ascii_with_capslock` is 609 again. KeyPoll uses the differences to find the typed
    // character.
    k.ascii = static_cast<SInt16>(Translate(code, &state) + modifiers);
    k.ascii_with_shift = static_cast<SInt16>(Translate(code + shift, &state) + (modifiers & ~KEY_SHIFT));
    k.ascii_with_capslock = static_cast<SInt16>(Translate(code + caps, &state) + (modifiers & ~KEY_CAPS));
    // A press let go before the sample has its release as the last change.
    const auto key = static_cast<UInt8>(code);
    k.time = ClockAtMicroseconds(presses ? KeyPressMicros(key) : KeyTransitionMicros(key), pollTime);
  }
  return count;
}

void update_keys_history(KeyStruct* ring, SInt16* write, SInt16 read, const KeyStruct* keys, SInt16 count) {
  for (SInt16 i = 0; i < count; ++i) {
    // One slot always stays free, because equal indices mean an empty ring: 15 slots hold at most
    // 14 keys. From index 14 the next one wraps to 0.
    const SInt16 next = static_cast<SInt16>((*write + 1) % kKeyHistorySize);
    if (next == read) {
      // Full: the rest of this map is dropped.
      Beep(kRingFullBeep);
      return;
    }
    ring[*write] = keys[i];
    *write = next;
  }
}

SInt16 check_key(const KeyMap map, UInt32 pollTime) {
  if (SameMap(map, all_last_keys_MAP)) return 0;
  KeyMap pressed, released;
  for (int w = 0; w < 4; ++w) {
    const UInt32 last = all_last_keys_MAP[w];
    // Modifiers that were already down go into both maps, so each key is decoded with them. With
    // Shift held and a newly down, `pressed` has Shift and a; without this the a would come out as
    // if typed alone. `released` then has Shift alone, which lists no key.
    const UInt32 held = last & special_keys_MAP[w];
    pressed[w] = held | (map[w] & ~last);
    released[w] = held | (last & ~map[w]);
  }
  // Stored before decoding, so a map refused for too many keys is not analysed and reported again
  // by the next poll.
  CopyMap(all_last_keys_MAP, map);
  KeyStruct keys[kMaxKeysPerMap] = {};
  if (!EmptyMap(pressed)) {
    const SInt16 n = map_keys(pressed, keys, pollTime, true);
    // Skips both the -1 of a refused map and the 0 of a map that has modifiers alone.
    if (n > 0) update_keys_history(pressed_keys_HIST, &last_idx_pressed, crnt_idx_pressed, keys, n);
  }
  if (!EmptyMap(released)) {
    const SInt16 n = map_keys(released, keys, pollTime, false);
    if (n > 0) update_keys_history(released_keys_HIST, &last_idx_released, crnt_idx_released, keys, n);
  }
  return 1;
}

// Waiting presses go out before releases, whatever their times. Each key carries its own time, so
// the order of delivery must not be taken for the order of events.
bool get_next_history_key(KeyStruct* key) {
  if (crnt_idx_pressed != last_idx_pressed) {
    *key = pressed_keys_HIST[crnt_idx_pressed];
    crnt_idx_pressed = static_cast<SInt16>((crnt_idx_pressed + 1) % kKeyHistorySize);
    return true;
  }
  if (crnt_idx_released != last_idx_released) {
    *key = released_keys_HIST[crnt_idx_released];
    crnt_idx_released = static_cast<SInt16>((crnt_idx_released + 1) % kKeyHistorySize);
    // The ring holds plain values and the release mark is added on the way out: a goes from 97 to
    // 225, which sets KEY_RELEASED.
    key->ascii = static_cast<SInt16>(key->ascii + 128);
    key->ascii_with_shift = static_cast<SInt16>(key->ascii_with_shift + 128);
    key->ascii_with_capslock = static_cast<SInt16>(key->ascii_with_capslock + 128);
    return true;
  }
  return false;
}

// ---- The poll ---------------------------------------------------------------------------------

SInt16 KeyPoll() {
  // Cleared ahead of the early returns, so a poll without keys leaves an empty key list. `seqBuf`
  // and `time` keep their values.
  keyData.keys[0] = 0;
  if (!keybd_state_table) return 0;
  if (TickCount() == lastTicks) return 0;
  // Keys a full poll left in the rings are handed on without waiting for
  // the next change.
  if (keybd_states* event = GetKeyEvent()) check_key(event->keys, event->time);
  if (RingsEmpty()) return 0;

  SInt16 count = 0;
  bool reported = false;
  KeyStruct key;
  // The count is tested first; the other way round, a key would be taken off its ring and lost
  // once the record is full.
  while (count < kKeysPerPoll && get_next_history_key(&key)) {
    // Must come before Report, which passes this time to the actions. After the poll it is the
    // time of the last key handled.
    keyData.time = static_cast<SInt32>(key.time);
    keyData.keys[count++] = key.ascii;
    // Finds the character as typed. Plain a has three equal values and stays 'a'. With Shift the
    // shifted value is already 'A'. With Caps Lock the shifted value is 97 + 0x400, whose low byte
    // is 'a', but the caps value differs, so toupper gives 'A'.
    char ch = static_cast<char>(key.ascii_with_shift & 0xFF);
    if (key.ascii != key.ascii_with_shift || key.ascii != key.ascii_with_capslock)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Releases and keys without a character are not saved. When the sequence is full the loop ends
    // before Report: the key is in the record, but its actions do not run, and later keys wait in
    // the rings.
    if (saveKeySeq > 0 && ch && !(key.ascii & KEY_RELEASED) && !SaveTyped(ch)) break;
    if (Report(key, ch)) reported = true;
  }
  keyData.keys[count] = 0;
  // Set only when keys were handled, so polls that find nothing do not hold back the next reading.
  lastTicks = TickCount();
  return reported ? 1 : 0;
}

// ---- The main ---------------------------------------------------------------------------------

SInt16 KeyIDEVmain(SInt32 msg, SInt16, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = MessageTable();
      return 1;
    case kQORXInit:
      InitAllTables(params);
      // A repeated init keeps the list that is already loaded; kQORXDeinit frees it and resets the
      // pointer, so a later init loads it again.
      if (!keyStringList) keyStringList = CountLoadStringConstantList("KeyIDEV Strings", 0, &keyStringCount);
      return 1;
    case kQORXDeinit:
      if (keyStringList) FreeStringConstantList(keyStringList);
      keyStringList = nullptr;
      keyStringCount = 0;
      return 1;
    case kKeyStartSequence:
      // Starts nest, and saving goes on until as many ends have come. Every start also empties the
      // saved text, a nested one included.
      ++saveKeySeq;
      bufferPos = 0;
      keyData.seqBuf[0] = 0;
      return 1;
    case kKeyEndSequence:
      // An end without its start leaves saving off.
      if (saveKeySeq > 0) --saveKeySeq;
      return 1;
    default:
      return 0;
  }
}
