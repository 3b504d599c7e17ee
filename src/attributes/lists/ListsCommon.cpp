// Script reads shared by the list editors, and their dialogs' test hook.
#include "attributes/lists/ListsCommon.h"

#include <utility>

#include "attributes/lists/ListsEditors.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace lists_detail {

namespace {

// The hook is built on first use, and the reference lets SetItemHook replace the very object
// NoteItem calls.
std::function<void(DialogPtr, short)>& Hook() {
  static std::function<void(DialogPtr, short)> hook;
  return hook;
}

// Attribute lookups here ask whether an attribute is there: a miss is no error.
struct QuietMisses : QuietReads {
  QuietMisses() : QuietReads(kQuietAttribNotFound) {}
};

}  // namespace

// An attribute without a value still counts: the variables editor's "Init" box creates one empty
// and finds it again here.
bool HasAttr(EntryRef* ref, const char* name) {
  QuietMisses quiet;
  return ref && LocateAttrib(ref, name) != nullptr;
}

bool AttrFirst(EntryRef* ref, const char* name, std::string* out) {
  // Emptied before any return, because callers such as SetTypes ignore the result and read the
  // text anyway.
  out->clear();
  QuietMisses quiet;
  EntryRef* attr = ref ? LocateAttrib(ref, name) : nullptr;
  if (!attr) return false;
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr);
  if (!tok) return false;
  *out = tok;
  return true;
}

bool IsFalseWord(const std::string& text) {
  // The digit must be the whole text, so "0.0" fails this first test.
  return text == "0" || stricmp_2(text.c_str(), GlobalString(sc_FALSE_WORD)) == 0;
}

std::string NameOf(EntryRef* ref) {
  char buffer[kEntryNameBufferSize];
  const char* name = GetEntryName(buffer, ref);
  // The name may lie in the local buffer, so it is returned as a string of its own; null gives an
  // empty one.
  return name ? name : "";
}

void NoteItem(DialogPtr dial, short item) {
  // Calling an empty std::function throws, so without a hook nothing is called.
  if (Hook()) Hook()(dial, item);
}

}  // namespace lists_detail

namespace lists_test {

void SetItemHook(std::function<void(DialogPtr, short)> hook) { lists_detail::Hook() = std::move(hook); }

}  // namespace lists_test
