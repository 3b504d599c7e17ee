// The user attribute definitions of an object as the texts the list holds
// (name, type, type attribute), for copying them from one object to
// another without resolving them against the designer catalogue.
#pragma once

#include <string>
#include <vector>

#include "script/read/EntryRefs.h"

namespace tree {

struct Definition {
  std::string name, type, tattrib;
};

// The definitions of `ref`'s data attribute `listName`, in list order.
std::vector<Definition> ReadDefinitionTexts(EntryRef* ref, const char* listName);

}  // namespace tree
