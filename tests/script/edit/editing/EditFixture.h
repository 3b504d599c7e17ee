// Shared set-up of the editing and undo tests: a script opened from the
// lines given, its entries looked up by name or path, and the values,
// expression texts and type codes of an entry read back as strings.
#pragma once

#include <string>
#include <vector>

#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/read/files/ScriptFileFixture.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace edit_test {

using Strings = std::vector<std::string>;

class EditTest : public ScriptFileTest {
 protected:
  void OpenLines(const Strings& lines) {
    Write("main.txt", Script(lines));
    ASSERT_NE(Open("main.txt"), nullptr);
  }
  static EntryRef* Ref(const std::string& path) {
    std::string copy = path;
    return LocateEntry(copy.data());
  }
  // The values of `path` as text.
  static Strings Values(const std::string& path) {
    Strings out;
    EntryRef* ref = Ref(path);
    if (!ref) return {"<no entry>"};
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    for (SInt16 i = 0; toks && i < n; i++) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    FreeToks(toks, n);
    return out;
  }
  static Strings Expressions(const std::string& path) {
    Strings out;
    ZYMList list = InitZYMList(0, Cstring, 4);
    GetAllExpressions(Ref(path), list);
    for (SInt16 i = 0; i < list->count; i++) out.emplace_back(static_cast<char*>(GetFromList(list, i)));
    KillList(list);
    return out;
  }
  static ZYMList StringList(const Strings& texts) {
    ZYMList list = InitZYMList(0, Cstring, 4);
    for (auto& t : texts) AddToZYMList(list, t.c_str(), 0);
    return list;
  }
  // The token codes of the entry's own arrays.
  static std::vector<SInt16> Codes(const std::string& path) {
    std::vector<SInt16> out;
    EntryRef* ref = Ref(path);
    for (SInt16 i = 0; ref && ref->entry->types && ref->entry->types[i]; i++)
      out.push_back(static_cast<SInt16>(ref->entry->types[i] & kTokenCodeMask));
    return out;
  }
  // The text of the entry's config string.
  static std::string Definition(const std::string& path) {
    char* text = GetEntryDefinition(Ref(path));
    return text ? text : "<none>";
  }
  static std::string Messages() {
    std::string all;
    for (auto& m : seen()) all += m.text + "\n";
    return all;
  }
};

}  // namespace edit_test
