// The '!act' flavor: written field by field, read with every length
// checked against the bytes, so a damaged clipboard pastes nothing.
#include "builder_layout/actions/ActionScrap.h"

#include <algorithm>
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "platform/clipboard/Scrap.h"
#include "platform/memory/Memory.h"
#include "script/edit/EditInterface.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"

// Carries one action call between the script and the clipboard, and builds calls in an action
// list. Going out, the call's entry name and expression texts are gathered into a plain record,
// turned into bytes and put on the clipboard. Coming back, the bytes are parsed into the same
// record, and only a complete record with a name reaches the step that appends an entry. That last
// step also stands alone, so a call can be made from a name and texts without the clipboard.
std::vector<UInt8> MakeActionScrap(const ActionScrapData& call) {
  std::vector<UInt8> out(kActionScrapNameBytes, 0);
  const size_t n = std::min(call.name.size(), kActionScrapNameBytes - 1);
  std::memcpy(out.data(), call.name.data(), n);
  // The cap is the largest signed 16-bit number, because ReadActionScrap takes the count as signed
  // and refuses a negative one. The high byte goes first: 258 parameters are written as 1, 2.
  const auto count = static_cast<UInt16>(std::min<size_t>(call.params.size(), 0x7FFF));
  out.push_back(static_cast<UInt8>(count >> 8));
  out.push_back(static_cast<UInt8>(count & 0xFF));
  for (size_t i = 0; i < count; i++) {
    // A text is ended by its first NUL, so it cannot hold one.
    const std::string& p = call.params[i];
    out.insert(out.end(), p.begin(), std::find(p.begin(), p.end(), '\0'));
    out.push_back(0);
  }
  out.push_back(0);
  return out;
}

bool ReadActionScrap(const UInt8* bytes, size_t size, ActionScrapData* out) {
  // The smallest record is 64 name bytes, 2 count bytes and the final NUL, 67 in all.
  if (!bytes || size < kActionScrapNameBytes + 2 + 1) return false;
  const void* nul = std::memchr(bytes, 0, kActionScrapNameBytes);
  if (!nul) return false;
  ActionScrapData read;
  read.name.assign(reinterpret_cast<const char*>(bytes), static_cast<const UInt8*>(nul) - bytes);
  const auto count = static_cast<SInt16>((bytes[kActionScrapNameBytes] << 8) | bytes[kActionScrapNameBytes + 1]);
  if (count < 0) return false;
  size_t at = kActionScrapNameBytes + 2;
  for (SInt16 i = 0; i < count; i++) {
    if (at >= size) return false;
    const void* end = std::memchr(bytes + at, 0, size - at);
    if (!end) return false;
    const size_t len = static_cast<const UInt8*>(end) - (bytes + at);
    read.params.emplace_back(reinterpret_cast<const char*>(bytes + at), len);
    // Steps over the text and its NUL: "ab" at 66 has length 2, so the next text starts at 69.
    at += len + 1;
  }
  // The record's final NUL.
  if (at >= size || bytes[at] != 0) return false;
  *out = std::move(read);
  return true;
}

ActionScrapData DescribeActionCall(EntryRef* call) {
  ActionScrapData data;
  if (!call) return data;
  char name[kEntryNameBufferSize] = {0};
  if (GetEntryName(name, call)) data.name = name;
  ZYMList list = InitZYMList(0, Cstring, 4);
  if (!list) return data;
  GetAllExpressions(call, list);
  for (SInt16 i = 0; i < list->count; i++) data.params.emplace_back(static_cast<char*>(GetFromList(list, i)));
  KillList(list);
  return data;
}

void CopyAction(EntryRef* call) {
  if (!call) return;
  const std::vector<UInt8> bytes = MakeActionScrap(DescribeActionCall(call));
  PutScrap(static_cast<int32_t>(bytes.size()), kActionScrapType, bytes.data());
}

bool ClipboardHasAction() { return GetScrap(nullptr, kActionScrapType, nullptr) > 0; }

// Adds a placeholder token at the end, then turns that token into an inline entry of the given
// name. The parameters are set afterwards through a reference to the new entry. An empty name or a
// null list adds nothing.
EntryRef* AppendActionCall(EntryRef* list, const char* name, const std::vector<std::string>& params) {
  if (!list || !name || !*name) return nullptr;
  char placeholder[] = "x";
  AddATok(list, -1, 1, placeholder);
  const SInt16 pos = static_cast<SInt16>(CountTokens(list) - 1);
  std::string entryName = name;
  SetInlineEntry(list, pos, entryName.data());
  // The flag is global, so its old value goes back right after the lookup, before either return.
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  EntryRef* call = GetAReferenceWithInfoAndVersions(list, pos, nullptr, nullptr);
  callByValueInline = saved;
  if (!call) return nullptr;
  if (params.empty()) return call;
  // The texts are expressions, as they were copied.
  ZYMList texts = InitZYMList(0, Cstring, 4);
  if (!texts) return call;
  for (const std::string& p : params) AddToZYMList(texts, p.c_str(), 0);
  SetAllExpressions(call, texts);
  KillList(texts);
  return call;
}

bool PasteActionInto(EntryRef* list) {
  if (!list) return false;
  Handle h = NewHandle(0);
  if (!h) return false;
  const int32_t size = GetScrap(h, kActionScrapType, nullptr);
  ActionScrapData call;
  bool ok = false;
  if (size > 0) {
    HLock(h);
    ok = ReadActionScrap(reinterpret_cast<const UInt8*>(*h), static_cast<size_t>(size), &call);
    HUnlock(h);
  }
  DisposeHandle(h);
  // A well-formed record with an empty name also counts as failure, since no entry could be made
  // from it.
  if (!ok || call.name.empty()) return false;
  return AppendActionCall(list, call.name.c_str(), call.params) != nullptr;
}
