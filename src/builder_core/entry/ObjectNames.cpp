// Naming rules of new objects.
#include "builder_core/entry/ObjectNames.h"

#include <cstring>
#include <string>

#include "builder_core/config/DesignerConfiguration.h"
#include "foundations/lists/StringUtils.h"
#include "script/read/EntryTable.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// Whether an action or input device type of the catalogue is named `name`.
bool IsCatalogueName(const char* name) {
  // The action reader is called each time, the device reader just while `sbIdevs` is null. A list
  // that is still null afterwards ends its loop at once and counts as no match.
  ReadActionTypes();
  if (!sbIdevs) ReadIDEVTypes();
  for (short i = 0; sbActions && i < sbActionCount; i++)
    if (stricmp_2(sbActions[i].name, name) == 0) return true;
  for (short i = 0; sbIdevs && i < sbIdevCount; i++)
    if (stricmp_2(sbIdevs[i].name, name) == 0) return true;
  return false;
}

const char* const kReservedWords[] = {"THIS",      "END",       "END OF",
                                      "OWNER",     "LAST",      "NONE",
                                      "START",     "FORCE_ONE", "FORCE_ALL",
                                      "FACTOR_FORMAT_DEFAULT", "FactorStructure", "OMIT"};

}  // namespace

short OKNewName(char* newName) {
  if (!newName) return 0;
  size_t len = std::strlen(newName);
  // The length is tested before trimming, so 49 letters plus a blank are refused with the caller's
  // string untouched.
  if (len >= static_cast<size_t>(kMaxObjectNameLength)) return 0;
  while (len > 0 && IsSeparator(newName[len - 1])) newName[--len] = 0;
  // Separators at the front are refused, not cut: "Block 1, " becomes "Block 1" and goes on, while
  // " Block" fails here. A text of separators alone has been cut to length 0.
  if (len == 0 || IsSeparator(newName[0])) return 0;
  if (IsCatalogueName(newName)) return 0;
  if (std::strchr(newName, '"') || std::strchr(newName, '#')) return 0;
  // A line end inside a name would end the entry's line in the script.
  if (std::strchr(newName, '\r') || std::strchr(newName, '\n')) return 0;
  for (const char* word : kReservedWords)
    if (stricmp_2(word, newName) == 0) return 0;
  // The lookup gets a copy, so it can't alter the caller's trimmed name.
  std::string lookup(newName);
  if (LocateEntry(lookup.data())) return 0;
  if (std::strchr(newName, ':')) return 0;
  return 1;
}
