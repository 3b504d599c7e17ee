// Reading set lists into the sets pop-up, and the set-type descriptors
// and custom prefixes kept for the program's life.
#include "builder_core/attributes/AttributesWindowSets.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/values/StatusMenus.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"

namespace {

// Turns a set-list resource into a menu and a matching packed array of shorts, so that a menu
// position can be mapped back to a set number. Numbers from 0 up index a descriptor list, -1 and
// -2 are special, and -3 downward index a prefix list. Both lists are function-local statics that
// only grow, so a number once handed out keeps its meaning while the program runs. SetUpSetsList
// fills a record, SetNumber reads an item's number from it, and SetTypeDesc or SetPrefix resolves
// that number.
struct SetTypeRec {
  char name[100];
  TypeDesc* types;
};

std::vector<SetTypeRec>& SetTypes() {
  static std::vector<SetTypeRec> list;
  return list;
}

// Starts with one entry at index 0, so the next different prefix takes index 1 and is numbered -4.
std::vector<std::string>& Prefixes() {
  static std::vector<std::string> list{""};
  return list;
}

// The descriptor list's index of `name`, made on first use.
short SetTypeIndex(const std::string& name) {
  std::vector<SetTypeRec>& list = SetTypes();
  for (size_t i = 0; i < list.size(); ++i)
    if (stricmp_2(list[i].name, name.c_str()) == 0) return static_cast<short>(i);
  SetTypeRec rec{};
  std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
  const char* n = name.c_str();
  // The built-in types are shared by address with their globals, while a descriptor for another
  // name is allocated below and kept; the records hold plain pointers, so copying them when the
  // vector grows is harmless.
  if (stricmp_2(n, BuilderString(_str_EVENT)) == 0) rec.types = &eventAttribTypes;
  else if (stricmp_2(n, BuilderString(_str_TRIAL_TYPE)) == 0) rec.types = &trialAttribTypes;
  else if (stricmp_2(n, BuilderString(_str_EXPERIMENT)) == 0) rec.types = &expAttribTypes;
  else if (stricmp_2(n, BuilderString(_str_ACTION)) == 0) rec.types = &actAttribTypes;
  else if (stricmp_2(n, "Misc") == 0) rec.types = &miscAttribTypes;
  else if (stricmp_2(n, "DataTypes") == 0) rec.types = &dataTypes;
  else {
    // Read once and kept, as the catalogue's own sets are.
    rec.types = new TypeDesc{};
    Str255 p;
    StringToPString(name, p);
    ReadOtherTypeDesc(rec.types, p);
  }
  list.push_back(rec);
  return static_cast<short>(list.size() - 1);
}

short SetNumberOf(const std::string& designator) {
  // Only the first character counts, so a designator that merely begins with a hyphen is a divider
  // too.
  if (!designator.empty() && designator[0] == '-') return kSetDivider;
  if (designator == "ODEVs") return kSetOwnAttributes;
  if (!designator.empty() && designator[0] == '*') {
    std::vector<std::string>& prefixes = Prefixes();
    const std::string prefix = designator.substr(1);
    size_t k = 0;
    while (k < prefixes.size() && prefixes[k] != prefix) ++k;
    if (k == prefixes.size()) prefixes.push_back(prefix);
    // Index 0 becomes -3 and index 1 becomes -4, clear of the two special numbers; SetPrefix
    // reverses this.
    return static_cast<short>(-(static_cast<int>(k) + 3));
  }
  return SetTypeIndex(designator);
}

}  // namespace

short SetUpSetsList(SetListRecord* srec, const char* setList) {
  static const unsigned char kEmpty[] = {0};
  // The menu and number string are made before the resource is looked up, so the record needs
  // DisposeSetRecord even after a 0 return.
  srec->setMenu = NewMenu(kStatusMenuID, kEmpty);
  srec->setNumbers = newinfstr(16);
  srec->curSet = 1;
  Str255 name;
  StringToPString(setList ? setList : "", name);
  Handle sets = GetNamedResource('STR#', name);
  if (!sets || !*sets) {
    std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_SET_LIST_MISSING), setList ? setList : "");
    MsgPrint(BuilderString(_SB_ERROR), 0, err_msg, ALLOW_OK | OK_DEFAULT, nullptr);
    return 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(*sets);
  const Size size = GetHandleSize(sets);
  if (size < 2) return 0;
  // The count is big-endian: bytes 1 and 4 give 260.
  const int count = (bytes[0] << 8) | bytes[1];
  std::vector<std::string> strings;
  for (Size at = 2; static_cast<int>(strings.size()) < count && at < size;) {
    const size_t len = bytes[at];
    // A string that would run past the handle ends the reading, and those already read are kept.
    if (at + 1 + static_cast<Size>(len) > size) break;
    strings.emplace_back(reinterpret_cast<const char*>(bytes + at + 1), len);
    at += 1 + static_cast<Size>(len);
  }
  std::vector<short> numbers;
  // Strings go in pairs, so five strings make two items and the last is ignored.
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    const short n = SetNumberOf(strings[i + 1]);
    Str255 text;
    StringToPString(strings[i], text);
    if (n == kSetDivider) {
      // A Pascal string of length 2; the Menu Manager reads "(-" as a disabled dividing line.
      static const unsigned char kSeparator[] = {2, '(', '-'};
      AppendMenu(srec->setMenu, kSeparator);
    } else {
      AppendMenuItemText(srec->setMenu, text);
    }
    // Dividers get a number too, which keeps menu positions and array positions in step.
    numbers.push_back(n);
  }
  // The shorts may contain zero bytes, so they are copied by byte count and not as a C string.
  infstrcpycnt(srec->setNumbers, reinterpret_cast<const char*>(numbers.data()),
               static_cast<SInt32>(numbers.size() * sizeof(short)));
  return 1;
}

void DisposeSetRecord(SetListRecord* srec) {
  if (srec->setMenu) DisposeMenu(srec->setMenu);
  srec->setMenu = nullptr;
  if (srec->setNumbers) tossinfstr(srec->setNumbers);
  srec->setNumbers = nullptr;
}

short SetNumber(const SetListRecord* srec, short item) {
  // The length is in bytes: item 3 needs at least 6.
  if (!srec->setNumbers || item < 1 || inflength(srec->setNumbers) < item * static_cast<SInt32>(sizeof(short)))
    return kSetOwnAttributes;
  short n = 0;
  std::memcpy(&n, inftext(srec->setNumbers) + (item - 1) * sizeof(short), sizeof n);
  return n;
}

TypeDesc* SetTypeDesc(short n) {
  return n >= 0 && n < static_cast<short>(SetTypes().size()) ? SetTypes()[static_cast<size_t>(n)].types : nullptr;
}

const char* SetPrefix(short n) {
  // Undoes the numbering: -4 gives index 1. The returned pointer can go stale once a new prefix is
  // added, as the vector may move its strings.
  const int k = -n - 3;
  return n <= kFirstPrefixSet && k < static_cast<int>(Prefixes().size()) ? Prefixes()[static_cast<size_t>(k)].c_str()
                                                                         : "";
}
