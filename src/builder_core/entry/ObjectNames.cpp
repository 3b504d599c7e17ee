// Naming rules of new objects.
#include "builder_core/entry/ObjectNames.h"

#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "platform/resources/Resources.h"
#include "script/read/EntryTable.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// Whether a resource of `type` in the open resource files is named `name`.
bool IsCatalogueName(ResType type, const char* name) {
  const Boolean load = GetResLoad();
  SetResLoad(false);
  bool found = false;
  const SInt16 n = CountResources(type);
  for (SInt16 i = 1; i <= n && !found; i++) {
    Handle h = GetIndResource(type, i);
    if (!h) continue;
    SInt16 id = 0;
    ResType t = 0;
    Str255 resName = {0};
    GetResInfo(h, &id, &t, resName);
    std::string text(reinterpret_cast<const char*>(resName + 1), resName[0]);
    // A catalogue type is named by its resource's name up to a "(".
    text = text.substr(0, text.find('('));
    found = !text.empty() && stricmp_2(text.c_str(), name) == 0;
  }
  SetResLoad(load);
  return found;
}

const char* const kReservedWords[] = {"THIS",      "END",       "END OF",
                                      "OWNER",     "LAST",      "NONE",
                                      "START",     "FORCE_ONE", "FORCE_ALL",
                                      "FACTOR_FORMAT_DEFAULT", "FactorStructure", "OMIT"};

}  // namespace

short OKNewName(char* newName) {
  if (!newName) return 0;
  size_t len = std::strlen(newName);
  if (len >= static_cast<size_t>(kMaxObjectNameLength)) return 0;
  while (len > 0 && IsSeparator(newName[len - 1])) newName[--len] = 0;
  if (len == 0 || IsSeparator(newName[0])) return 0;
  if (IsCatalogueName('actn', newName) || IsCatalogueName('inpt', newName)) return 0;
  if (std::strchr(newName, '"') || std::strchr(newName, '#')) return 0;
  // A line end inside a name would end the entry's line in the script.
  if (std::strchr(newName, '\r') || std::strchr(newName, '\n')) return 0;
  for (const char* word : kReservedWords)
    if (stricmp_2(word, newName) == 0) return 0;
  std::string lookup(newName);
  if (LocateEntry(lookup.data())) return 0;
  if (std::strchr(newName, ':')) return 0;
  return 1;
}
