// Stand-in until the builder core's object lists land: the three reference
// recognisers, comparing the expression with each written form ignoring case.
#include <string>
#include <vector>

#include "builder_core/tree/ObjectLists.h"
#include "foundations/lists/StringUtils.h"

namespace {

// Adds the quotes without escaping any inside `s`.
std::string Q(const std::string& s) { return "\"" + s + "\""; }

// One equal form is enough, so the order in which forms are built doesn't affect the answer.
bool AnyEqual(const char* expr, const std::vector<std::string>& forms) {
  for (const std::string& f : forms)
    if (stricmp_2(expr, f.c_str()) == 0) return true;
  return false;
}

// For Font this gives @Font and GetToks(Font), and with `canQuote` also @"Font" and
// GetToks("Font").
std::vector<std::string> RefForms(const std::string& name, bool canQuote) {
  std::vector<std::string> out = {"@" + name, "GetToks(" + name + ")"};
  if (canQuote) {
    out.push_back("@" + Q(name));
    out.push_back("GetToks(" + Q(name) + ")");
  }
  return out;
}

// Builds the arrow forms and the path forms: 14 texts with `canQuoteFirst`, 8 without.
std::vector<std::string> AttribForms(const std::string& ref, const std::string& attrib, bool canQuoteFirst) {
  std::vector<std::string> out = {ref + "->" + attrib};
  if (canQuoteFirst) {
    out.push_back(Q(ref) + "->" + Q(attrib));
    out.push_back(Q(ref) + "->" + attrib);
  }
  out.push_back(ref + "->" + Q(attrib));
  // Only the path without inner quotes may be quoted as a whole; the paths below pass false.
  for (const std::string& f : RefForms(ref + ">>" + attrib, true)) out.push_back(f);
  if (canQuoteFirst) {
    for (const std::string& f : RefForms(Q(ref) + ">>" + Q(attrib), false)) out.push_back(f);
    for (const std::string& f : RefForms(Q(ref) + ">>" + attrib, false)) out.push_back(f);
  }
  for (const std::string& f : RefForms(ref + ">>" + Q(attrib), false)) out.push_back(f);
  return out;
}

}  // namespace

// The null test must come first, since a string can't be built from a null pointer.
short ReferenceForm(char* expr, char* reference, short canQuote) {
  if (!expr || !reference) return 0;
  return AnyEqual(expr, RefForms(reference, canQuote != 0)) ? 1 : 0;
}

// `ref` may itself be a path.
short AttributeRefForm(char* expr, char* ref, char* attrib, short canQuoteFirst) {
  if (!expr || !ref || !attrib) return 0;
  return AnyEqual(expr, AttribForms(ref, attrib, canQuoteFirst != 0)) ? 1 : 0;
}

short AttribAttribRefForm(char* expr, char* ref, char* attrib, char* low) {
  if (!expr || !ref || !attrib || !low) return 0;
  const std::string r = ref, a = attrib;
  // The plain path gives 14 forms and the three partly quoted paths 8 each, so the expression is
  // compared with up to 38 texts.
  std::vector<std::string> forms = AttribForms(r + ">>" + a, low, true);
  for (const std::string& path : {Q(r) + ">>" + Q(a), Q(r) + ">>" + a, r + ">>" + Q(a)})
    for (const std::string& f : AttribForms(path, low, false)) forms.push_back(f);
  return AnyEqual(expr, forms) ? 1 : 0;
}
