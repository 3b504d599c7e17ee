// What the builders' action services read from the script, kept from trial
// to trial: the texts of a states list's conditions and of an action list's
// action entries. A builder compiles the same definitions for every trial,
// and reading them again through the script engine was most of a trial's
// compile. Each read is kept with the version markers of the entries it
// came from and is taken again only while those are unchanged (an edit, a
// script's assignment, a list or factor moved on), so a change between
// trials reaches the next trial's compile. Only the reads are kept: the
// device masks, the list adds and the builder's event matches that follow
// from them are made again each time, as before.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"

struct EntryRef;

// One condition of a states list.
struct ConditionRead {
  std::string device;         // its "Device", else its entry's name
  bool hasFirst = false;      // START or END: the first value of its masks was read
  bool firstMissing = false;  // ... and there was none
  std::string first;
  bool hasText = false;       // the whole condition, read for a connected device
  std::string text;
};

// One action entry of an action list.
struct ActionEntryRead {
  std::vector<std::string> values;  // the entry's values as texts
  std::string name;                 // the entry's name
  std::string until;                // "ActiveUntil", empty when missing
  SInt16 instances = 1;             // "instances" when it starts with a number, else 1
};

namespace action_reads {

// The kept read of states list `ref`, or null when there is none or an
// entry it came from has changed. On a hit the read's markers are added to
// `*vm` (when given), as reading again would.
const std::vector<ConditionRead>* States(EntryRef* ref, VersionMarker** vm);
// Keeps a complete read of `ref` and its markers, which it takes over.
void KeepStates(EntryRef* ref, std::vector<ConditionRead> read, VersionMarker* markers);

// The same for action list `ref`.
const std::vector<ActionEntryRead>* Actions(EntryRef* ref, VersionMarker** vm);
void KeepActions(EntryRef* ref, std::vector<ActionEntryRead> read, VersionMarker* markers);

// Hands `*vm` (when given) a copy of `markers`: a copy, since a reader may
// update the leaves of the tree it is given in place.
void CopyMarkersTo(VersionMarker** vm, VersionMarker* markers);

// Drops every kept read and releases its markers; the compiled experiment
// calls it as it ends, while the script is still open.
void Forget();

}  // namespace action_reads
