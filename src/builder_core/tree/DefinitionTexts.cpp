// Reading definition lists as plain texts.
#include "builder_core/tree/DefinitionTexts.h"

#include "builder_core/tree/TreeSupport.h"
#include "script/values/TokenRead.h"

namespace tree {

// Splits a flat token list into records. `field` counts the tokens since the last semicolon: 0, 1
// and 2 fill name, type and tattrib, later ones are dropped. Tokens a b ; c give {a, b, ""} and
// {c, "", ""}.
std::vector<Definition> ReadDefinitionTexts(EntryRef* ref, const char* listName) {
  std::vector<Definition> out;
  EntryRef* list = ExistingDataAttrib(ref, listName);
  if (!list) return out;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(list, &n, nullptr);
  int field = 0;
  for (SInt16 i = 0; toks && i < n; i++) {
    std::string tok = toks[i].result.string ? toks[i].result.string : "";
    if (tok == ";") {
      field = 0;
      continue;
    }
    if (field == 0) out.push_back({tok, "", ""});
    if (field == 1) out.back().type = tok;
    if (field == 2) out.back().tattrib = tok;
    field++;
  }
  FreeToks(toks, n);
  return out;
}

}  // namespace tree
