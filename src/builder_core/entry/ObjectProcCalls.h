// The record of calls the object kinds' procedures make while their windows
// have only minimal forms: each minimal form notes its name and the object
// it was given, so tests can tell which kind's procedure ran.
#pragma once

#include <string>
#include <vector>

#include "script/read/EntryRefs.h"

namespace builder_test {
std::vector<std::string>& ObjectProcCalls();
// Notes "call(name of ref)".
void NoteObjectProc(const char* call, EntryRef* ref);
}  // namespace builder_test
