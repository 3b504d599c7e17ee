// Script errors: the engine's error state (`serious_error`, `ConfigErr`,
// `flagMask`), the path names that messages give for a record, the
// message routine `ZYM_MsgPrint` with its "Shut Up" button, and the
// resource getter that reports a missing resource as a script error.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/model/ZYMxConfigStructure.h"

// Set by a compile error that must stop parsing the current record.
extern SInt16 serious_error;
// The last error code of the engine (see ZYMxConfigProto.h), 0 for none.
extern SInt16 ConfigErr;
extern SInt16* ConfigErrPtr;

// Bits of `flagMask[0]` that silence particular reports while the caller
// handles the failure itself; `ConfigErr` is set all the same.
enum : unsigned char {
  kQuietEntryNotFound = 0x01,
  kQuietCantSetToken = 0x02,
  kQuietCantReadValue = 0x10,
  kQuietAttribNotFound = 0x40,
};
extern unsigned char flagMask[2];

// The one buffer of the name builders; each call overwrites it.
constexpr int kErrNameSize = 200;
extern char errName[kErrNameSize];

// When the user last chose "Shut Up" (seconds as GetDateTime counts), 0
// for never. Script errors stay silent for 30 seconds after it.
extern UInt32 shutUpTime;
constexpr UInt32 kShutUpSeconds = 30;

// 1 while a script-error message is up, so that idle readers leave the
// script alone.
extern SInt16 ScriptReadSuspended;

// Called at the start of every token evaluation when set (the evaluator
// window's break key).
extern void (*ScriptRunHook)();

// Shows a script error with OK, Cancel where possible and "Shut Up";
// `force_exit` 1 adds the Exit button. Nothing is shown or logged while
// the "Shut Up" pause lasts.
void ZYM_MsgPrint(const char* header, SInt16 icon_id, const char* string, SInt16 force_exit);
// Shows script message `slot`, whose one "%s" takes the quoted name of
// `from` (empty without one), under "Script Error".
void ReportEntryError(SInt16 slot, EntryRef* from, SInt16 icon_id = 2);

// The path of a record as A>>B>>C, outermost first, up to the anonymous
// entry of an inline token or token group. A path too long for `errName`
// loses its outer names, marked by "...".
char* BuildExtendedEntryName(EntryType* entry);
char* BuildExtendedName(EntryRef* ref);
// The quoted path used in messages; a record inside an inline entry is
// named from the inside out, the levels joined by the `__cfs_QIQ` text.
char* BuildEntryErrorName(EntryType* entry);
char* BuildErrorName(EntryRef* ref);

void ResetErrors();
void EnableScript();

// A resource of the current chain, or null after a script error.
Handle GetAResource(ResType theType, SInt16 theID);
