// Reading a compiled experiment file: the version, the experiment record,
// the title, the output devices it names, its fifteen lists, its trial list
// and each output device's own section.
//
// The file comes from outside, so every count, length and index in it is
// checked against what the file holds; a damaged file is refused with a
// cancelling "Incorrect IMS file: ..." naming the failed read. Items are
// decoded field by field from their packed big-endian layouts, and nothing
// address-valued is taken from the file.
//
// Until the experiment attributes and their initialisation exist, the
// file's own experiment information is always kept (as with the option
// `saveExpInfo` on) and the record is made `Experiment` as read.
#pragma once

#include <cstdio>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// The only version read.
constexpr SInt32 kIMSFileVersion = 0x00070000;
// Bytes of the stored experiment record.
constexpr SInt32 kIMSRecordBytes = 658;

// Packed item sizes in the file (an even-rounded size is read too).
constexpr SInt16 kFileTrialTypeBytes = 8;
constexpr SInt16 kFileTrialRecBytes = 11;
constexpr SInt16 kFileEventBytes = 23;
constexpr SInt16 kFileEventRecBytes = 25;
constexpr SInt16 kFileActionBytes = 40;

// Restores the compiled experiment from `f` into `Experiment` (whose lists
// `Init_ZYM_IMS` made) and answers the trial list, also left in `TrialList`.
// Null when the experiment could not be set up. Run inside a shelter: a
// refused file cancels.
ZYMList read_bin_IMS(FILE* f);

// Reads one list archive (a long S, then S bytes) into *list. On entry
// *list is the empty list of the kind expected (its kind, compare
// procedure and item size are kept), or null for a list of C strings; the
// entry list is killed and replaced. A damaged archive cancels; when no
// cancel can unwind, *list is left as it was.
void ReadListFromDisk(FILE* f, ZYMList* list);

// Reads a short L and L bytes into a terminated block of the compiled
// experiment's zone. Cancels on a short read.
void read_bin_str(FILE* f, char** s);
