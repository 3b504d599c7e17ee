// One action call on the clipboard, the flavor '!act': the call's entry
// name in 64 bytes (NUL-terminated), a big-endian 16-bit parameter count,
// that many NUL-terminated parameter texts and one more NUL. Shared by the
// condition/action pairs window and the action list window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

constexpr ResType kActionScrapType = '!act';
constexpr size_t kActionScrapNameBytes = 64;

struct ActionScrapRecord {
  char name[kActionScrapNameBytes];
  SInt16 paramCount;  // big-endian in the flavor; the texts follow
};

// A call as read from the flavor.
struct ActionScrapData {
  std::string name;
  std::vector<std::string> params;
};

// The flavor's bytes for `call` (name cut to 63 bytes).
std::vector<UInt8> MakeActionScrap(const ActionScrapData& call);
// Reads the flavor within its bytes; false, and `out` untouched, for a
// record whose name, count or texts do not lie inside it.
bool ReadActionScrap(const UInt8* bytes, size_t size, ActionScrapData* out);

// The call's name and the expression text of each of its tokens.
ActionScrapData DescribeActionCall(EntryRef* call);
// Puts the call on the clipboard (the caller empties it first).
void CopyAction(EntryRef* call);
// Whether the clipboard holds the flavor.
bool ClipboardHasAction();
// Appends the clipboard's call to `list` as an inline entry of its name
// with one token per parameter; false (nothing changed) without a sound
// record.
bool PasteActionInto(EntryRef* list);
// Appends a call of `name` with `params` to `list`; the new call, or null.
EntryRef* AppendActionCall(EntryRef* list, const char* name, const std::vector<std::string>& params);
