// A script held as config strings for the entry-table and reference tests:
// the keyword and message texts the engine reads, a zone made current,
// captured messages, and config strings set up slot by slot (a text, a
// block end or an include mark), each slot its own entry index.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/StringConstants.h"
#include "script/HeldConfigStrings.h"
#include "script/ScriptTestSupport.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"

class EngineStrings : public TestStringLists {
 public:
  // Every slot a routine may read exists; unset ones are empty texts.
  EngineStrings() : TestStringLists(512) {
    Set(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error");
    Set(GLOBAL_STRINGS, sc_ASSERT_FAILURE, "Assert Failure");
    Set(GLOBAL_STRINGS, sc_EMPTY_STRING, "");
    Set(ZYM_SCRIPT_KEYWORDS, __NINCLUDE, "#include");
    Set(ZYM_SCRIPT_KEYWORDS, __NRINCLUDE, "#library");
    Set(ZYM_SCRIPT_KEYWORDS, __NHIER, "#inherit");
    Set(ZYM_SCRIPT_KEYWORDS, __NNOHIER, "#noinherit");
    Set(ZYM_SCRIPT_KEYWORDS, __NBEGIN_NOLINK, "#nolinkbegin");
    Set(ZYM_SCRIPT_KEYWORDS, __NEND_NOLINK, "#nolinkend");
    Set(ZYM_SCRIPT_KEYWORDS, __RESULT, "Result");
    Set(ZYM_SCRIPT_KEYWORDS, __EXT_RESULT, "ExtResult");
    Set(ZYM_SCRIPT_KEYWORDS, __THIS_OP, "this");
    Set(ZYM_SCRIPT_KEYWORDS, __OWNER_OP, "owner");
    Set(ZYM_SCRIPT_KEYWORDS, __DEFAULT_INLINE_NAME, "<inline>");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_SE, "Syntax Error");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_SYNtX, "Attribute Syntax");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_QS, "quotes");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_PS, "parentheses");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_SB, "square brackets");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_CB, "braces");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_UP, "Unbalanced %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_INN, "%s in %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_UES, "UES %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_NEA, "NEA %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_UEA, "UEA %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_NRF, "NRF");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_RNIZ, "RNIZ");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_FRA, "FRA");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_BRE, "BRE");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_LSTB, "LSTB");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_LSTN, "LSTN");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_BREN, "BREN");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_QIQ, " in ");
    Install();
  }
};

struct TableTest : ::testing::Test {
  EngineStrings strings;
  ExpZoneRec* zone = nullptr;
  ExpZoneRec* savedZone = nullptr;
  MessageCapture messages;

  void SetUp() override {
    zone = NewExpZone(400000);
    savedZone = SetCurExpZone(zone);
    ResetErrors();
    shutUpTime = 0;
    Load({});
  }
  void TearDown() override {
    ForgetConfigStrings();
    SetCurExpZone(savedZone);
    CloseExpZone(zone);
  }

  void Load(const std::vector<Slot>& slots) { HoldConfigStrings(slots); }

  // Replaces slot `slot`'s text as an edit would, marking it for parsing.
  void ReplaceText(SInt16 slot, const char* text, char update = 1) {
    auto* value = static_cast<char*>(ExpMalloc(static_cast<SInt32>(std::strlen(text) + 1)));
    std::strcpy(value, text);
    ConfigStrings[slot] = value;
    ConfigUpdates[slot + 1] = update;
  }

  EntryRef* Locate(const char* name) {
    std::string copy(name);
    return LocateEntry(copy.data());
  }
};

inline EntryType* Attr(EntryType* entry, const char* name) {
  if (!entry || !entry->attribs) return nullptr;
  for (EntryType** a = entry->attribs; *a; a++)
    if ((*a)->name && std::strcmp((*a)->name, name) == 0) return *a;
  return nullptr;
}
