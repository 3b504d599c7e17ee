// The run window's stored settings (see the header).
#include "shell/run/RunWindowState.h"

#include <algorithm>
#include <cstring>

#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "shell/run/RunWindow.h"
#include "shell/startup/ShellGlobals.h"

// Holds the run window's settings in one shared record and converts it to and from its stored
// bytes. GetRWState fills the record from the resource through DecodeRunWindowData; PutRWState
// writes it back through EncodeRunWindowData and then passes both counts to the script.
// GetDefTrials also reloads through GetRWState, so while the window is open, a change held only in
// memory gives way to the stored values unless PutRWState ran first.
RunWindowData RunWindowState;

namespace {

constexpr ResType kRWSTType = 'RWST';

// High byte first, whatever the host's byte order: 300 is stored as 0x01, 0x2C.
void PutShort(UInt8* p, short v) {
  p[0] = static_cast<UInt8>((static_cast<UInt16>(v) >> 8) & 0xFF);
  p[1] = static_cast<UInt8>(static_cast<UInt16>(v) & 0xFF);
}
short GetShort(const UInt8* p) { return static_cast<short>((p[0] << 8) | p[1]); }

// Each value is masked to its width, so it cannot spill into a neighbour's bits: 5, 1, 2, 1 packs
// to 160 + 16 + 4 + 1 = 181.
UInt8 PackFlags(UInt8 high3, UInt8 bit4, UInt8 mid3, UInt8 bit0) {
  return static_cast<UInt8>(((high3 & 7) << 5) | ((bit4 & 1) << 4) | ((mid3 & 7) << 1) | (bit0 & 1));
}
void UnpackFlags(UInt8 byte, UInt8* high3, UInt8* bit4, UInt8* mid3, UInt8* bit0) {
  *high3 = static_cast<UInt8>((byte >> 5) & 7);
  *bit4 = static_cast<UInt8>((byte >> 4) & 1);
  *mid3 = static_cast<UInt8>((byte >> 1) & 7);
  *bit0 = static_cast<UInt8>(byte & 1);
}

}  // namespace

void SetRunWindowDefaults(RunWindowData* data) {
  const UInt8 force = data->forceCount;
  *data = RunWindowData{};
  data->forceCount = force;
}

void EncodeRunWindowData(const RunWindowData& d, UInt8 out[kRunWindowDataSize]) {
  const short fields[8] = {d.mode, d.precompile, d.trialCount, d.practiceCount,
                           d.checkMode, d.autoReset, d.monitor, d.step};
  for (int i = 0; i < 8; ++i) PutShort(out + 2 * i, fields[i]);
  out[16] = PackFlags(d.extraFlags1, d.forceCount, d.extraFlags2, d.loadCheckStims);
  out[17] = PackFlags(d.extraFlags3, d.showStats, d.extraFlags4, d.showEvents);
}

void DecodeRunWindowData(const UInt8* bytes, SInt32 size, RunWindowData* d) {
  // A short record keeps what it holds whole; the rest takes the defaults,
  // so nothing is read past the resource's end.
  RunWindowData full = *d;
  SetRunWindowDefaults(&full);
  UInt8 padded[kRunWindowDataSize];
  // The defaults are encoded first and the stored bytes laid over them, so one path serves short,
  // empty and null records. With 5 bytes, `take` is 4: mode and precompile come from the record,
  // the rest from the defaults.
  EncodeRunWindowData(full, padded);
  const SInt32 n = std::clamp<SInt32>(size, 0, kRunWindowDataSize);
  // Only whole 16-bit fields come from a short record.
  const SInt32 take = n < 16 ? (n & ~1) : n;
  if (bytes && take > 0) std::memcpy(padded, bytes, static_cast<size_t>(take));
  short* fields[8] = {&d->mode, &d->precompile, &d->trialCount, &d->practiceCount,
                      &d->checkMode, &d->autoReset, &d->monitor, &d->step};
  for (int i = 0; i < 8; ++i) *fields[i] = GetShort(padded + 2 * i);
  UnpackFlags(padded[16], &d->extraFlags1, &d->forceCount, &d->extraFlags2, &d->loadCheckStims);
  UnpackFlags(padded[17], &d->extraFlags3, &d->showStats, &d->extraFlags4, &d->showEvents);
}

void GetRWState() {
  Handle h = GetResource(kRWSTType, 0);
  if (!h || !*h) {
    SetRunWindowDefaults(&RunWindowState);
    return;
  }
  DecodeRunWindowData(reinterpret_cast<const UInt8*>(*h), GetHandleSize(h), &RunWindowState);
  ReleaseResource(h);
}

void PutRWState() {
  if (HomeResource > 0) {
    Handle h = nullptr;
    {
      ResFileScope files(HomeResource);
      // Get1Resource searches the current file only, so a record further down the chain is not
      // picked up for rewriting.
      h = Get1Resource(kRWSTType, 0);
      if (!h) {
        h = NewHandle(kRunWindowDataSize);
        if (h) {
          Str255 empty;
          c2pstrcpy(empty, GlobalString(sc_EMPTY_STRING));
          AddResource(h, kRWSTType, 0, empty);
        }
      } else if (GetHandleSize(h) != kRunWindowDataSize) {
        SetHandleSize(h, kRunWindowDataSize);
      }
    }
    // NewHandle and SetHandleSize can fail, and the encoder writes all 18 bytes, so the size is
    // tested again here.
    if (h && *h && GetHandleSize(h) == kRunWindowDataSize) {
      EncodeRunWindowData(RunWindowState, reinterpret_cast<UInt8*>(*h));
      // WriteResource writes only a resource marked as changed, so the mark must come first.
      ChangedResource(h);
      WriteResource(h);
      ReleaseResource(h);
    }
  }
  if (!options.trialCountOverride) {
    const short mode = RunWindowState.mode;
    // RWToEntry runs once in each mode, then the caller's mode returns. The record is already
    // stored by now, so the temporary mode does not reach the resource.
    RunWindowState.mode = RW_PRACTICE_MODE;
    RWToEntry();
    RunWindowState.mode = RW_RUN_MODE;
    RWToEntry();
    RunWindowState.mode = mode;
  }
}

namespace {
// What a closed window answers (tests set others).
SInt16 closedDefaults[2] = {1, 1};
}  // namespace

SInt16 GetDefTrials(SInt16 mode) {
  if (!TheRunWindow) return closedDefaults[mode ? 1 : 0];
  GetRWState();
  return mode ? RunWindowState.practiceCount : RunWindowState.trialCount;
}

namespace shell_test {
void SetDefTrials(SInt16 run, SInt16 practice) {
  closedDefaults[0] = run;
  closedDefaults[1] = practice;
}
}  // namespace shell_test
