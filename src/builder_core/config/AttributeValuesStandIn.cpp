// Stand-in until the attribute value forms land: the display is the
// attribute's expressions; the status is factor for a "FactorAttrib(" call,
// linked for "GetToks(" or an at sign, else literal.
#include <cstdio>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"

short GetAttributeValue(char* aname, char* value, EntryRef* object, EntryRef* ref, short, HierRec* hrec,
                        VersionMarker** vm) {
  if (value) value[0] = 0;
  if (!ref && object && aname) ref = LocateHierAttrib(object, aname, hrec, 0, nullptr, vm);
  if (!ref) return defaultStatus;
  std::string text;
  char expr[256];
  const SInt16 n = CountExpressions(ref);
  for (SInt16 i = 0; i < n; i++) {
    expr[0] = 0;
    GetOrSetExpression(ref, i, expr, sizeof expr, 1);
    text += (i ? " " : "") + std::string(expr);
  }
  if (value) std::snprintf(value, 256, "%s", text.c_str());
  std::string upper = text;
  strupr(upper.data());
  if (upper.rfind("FACTORATTRIB(", 0) == 0) return factorStatus;
  if (upper.rfind("GETTOKS(", 0) == 0 || upper.rfind("@", 0) == 0) return linkedStatus;
  return literalStatus;
}
