// Attribute value forms: classifying expressions and writing them.
#include "builder_core/config/AttributeValues.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/ConfigTokenize.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/startup/ShellGlobals.h"
#include "platform/text/PascalStrings.h"

namespace {

// Turns an attribute's expression into a status code and a display text, and writes the starting
// expression for a status. GetAttributeValue finds the attribute, reads one expression and has
// GetAttributeStringValue classify it; for a whole attribute, or with the hierarchy open, the
// display may then come from evaluated tokens instead. InitializeStatus goes the other way and
// writes the form that Template builds. Both directions take the function names from the same
// strings, so a function form written here is classified as the status it was written for.
constexpr const char* kPlaceholder = "\"???\"";

void SetDisplay(unsigned char* value, const std::string& text) {
  if (value) StringToPString(text, value);
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

std::string Unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

struct FunctionForm {
  const char* name;
  short status;
};

// In the order the classifier tries them.
std::vector<FunctionForm> FunctionForms() {
  // Two names share factorStatus, so the status cannot tell them apart; GetStatusString gives back
  // the _str_FACTOR_ATTRIB one.
  return {{BuilderString(_str_GET_TOKS), linkedStatus},      {BuilderString(_str_ACCESS), accessStatus},
          {BuilderString(_str_GET_CURRENT), getCurrentStatus}, {BuilderString(_str_FACTOR_ATTRIB), factorStatus},
          {BuilderString(_str_LIST_ATTRIB), factorStatus},     {BuilderString(_str_GROUP_ATTRIB), groupStatus},
          {BuilderString(_str_BLOCK_ATTRIB), blockStatus},     {BuilderString(_str_TRIAL_ATTRIB), conditionStatus},
          {"RunModeAttrib", runmodeStatus},                    {"SetTag", setTagStatus},
          {"GetTag", getTagStatus}};
}

// The expression a status is written as; empty for none.
std::string Template(short status) {
  const char* name = GetStatusString(status);
  // GetStatusString has no name for listStatus, so this must come before the null test, which
  // would return an empty form.
  if (status == listStatus) return kPlaceholder;
  if (!name) return {};
  std::string args = kPlaceholder;
  if (status == factorStatus) args = std::string(kPlaceholder) + ", " + kPlaceholder;
  if (status == getTagStatus || status == setTagStatus) args = std::string(kPlaceholder) + " " + kPlaceholder;
  return std::string(name) + "(" + args + ")";
}

}  // namespace

// The buffer is static, so the next call overwrites the result. Its 20 bytes hold up to 18 of the
// name, the parenthesis and the NUL.
char* MakeAttribFuncStart(const char* name) {
  static char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%.18s(", name ? name : "");
  return buffer;
}

// Relies on the numeric order of the status codes: a code added inside either range gets a submenu
// too.
short StatusHasSubMenu(short status) {
  return (status >= factorStatus && status <= runmodeStatus) ||
         (status >= linkedStatus && status <= getCurrentStatus);
}

// Accepts letters and quoted stretches: Cue"a 1" gives 1, while Cue 1 gives 0 at the space. Empty
// or null text gives 1.
short IsAllText(const char* text) {
  std::string copy(text ? text : "");
  char* p = copy.data();
  while (*p) {
    if (*p == '"') {
      p = StandardSkip(p);
    } else if (std::isalpha(static_cast<unsigned char>(*p))) {
      p++;
    } else {
      return 0;
    }
  }
  return 1;
}

// Cuts the closing quote in place and returns a pointer one past the start, so the result must not
// be freed in place of `str`.
char* StripQuotes(char* str) {
  if (!str || str[0] != '"') return str;
  // Only a closing quote is cut; an unclosed text keeps its last character.
  const size_t len = std::strlen(str);
  if (len >= 2 && str[len - 1] == '"') str[len - 1] = 0;
  return str + 1;
}

// Splits the text at the arrow and joins the halves with >>: "A"->"B" with offset 3 gives A>>B.
void AttribRefToName(const char* string, short offset, unsigned char* value) {
  char copy[2048];
  std::snprintf(copy, sizeof copy, "%s", string ? string : "");
  const size_t len = std::strlen(copy);
  const size_t at = offset < 0 ? 0 : (static_cast<size_t>(offset) < len ? static_cast<size_t>(offset) : len);
  std::string first(copy, at);
  while (!first.empty() && IsTrimmed(first.back())) first.pop_back();
  const char* rest = copy + at;
  if (rest[0] == '-' && rest[1] == '>') rest += 2;
  while (*rest && IsTrimmed(*rest)) rest++;
  SetDisplay(value, Unquoted(first) + ">>" + Unquoted(rest));
}

short GetAttributeStringValue(const char* buffer, unsigned char* value) {
  std::string expr(buffer ? buffer : "");
  if (!expr.empty() && expr.back() == ')') {
    for (const FunctionForm& f : FunctionForms()) {
      // An empty name would make the start a bare parenthesis and match other expressions that
      // begin with one.
      if (!f.name[0]) continue;
      const std::string start = std::string(f.name) + "(";
      if (startsWith(expr.c_str(), start.c_str())) {
        // Takes off the name with its parenthesis and the last character: SetTag("a" "b") has 15
        // characters, and 15 - 7 - 1 = 7 remain, "a" "b".
        SetDisplay(value, expr.substr(start.size(), expr.size() - start.size() - 1));
        return f.status;
      }
    }
    // A closing parenthesis without a known name ends the classifying here; the link tests below
    // are not reached.
    SetDisplay(value, expr);
    return assignedStatus;
  }
  if (!expr.empty() && expr[0] == '@' && IsAllText(expr.c_str() + 1)) {
    SetDisplay(value, expr.substr(1));
    return linkedStatus;
  }
  // An arrow outside quotes, comments and groups; the first character is
  // not tested.
  char* text = expr.data();
  // The test of the first character keeps an empty expression from being stepped past its NUL.
  for (char* p = *text ? StandardSkip(text) : text; *p; p = StandardSkip(p)) {
    if (p[0] == '-' && p[1] == '>') {
      AttribRefToName(text, static_cast<short>(p - text), value);
      return linkedStatus;
    }
  }
  SetDisplay(value, expr);
  return assignedStatus;
}

const char* GetStatusString(short status) {
  switch (status) {
    case factorStatus: return BuilderString(_str_FACTOR_ATTRIB);
    case groupStatus: return BuilderString(_str_GROUP_ATTRIB);
    case blockStatus: return BuilderString(_str_BLOCK_ATTRIB);
    case conditionStatus: return BuilderString(_str_TRIAL_ATTRIB);
    case runmodeStatus: return "RunModeAttrib";
    case linkedStatus: return BuilderString(_str_GET_TOKS);
    case accessStatus: return BuilderString(_str_ACCESS);
    case getCurrentStatus: return BuilderString(_str_GET_CURRENT);
    case getTagStatus: return "GetTag";
    case setTagStatus: return "SetTag";
    default: return nullptr;
  }
}

// A given `ref` is read as it is; otherwise `hrec` decides between a search through the hierarchy
// and the object's own attribute. A negative `pos` asks for the whole attribute, though its first
// expression alone is classified; below -4 nothing is evaluated for the display.
short GetAttributeValue(const char* aname, unsigned char* value, EntryRef* object, EntryRef* ref, short pos,
                        HierRec* hrec, VersionMarker** vm) {
  if (value) value[0] = 0;
  const bool whole = pos < 0;
  const short at = whole ? 0 : pos;
  const bool display = value && pos >= -4;
  const bool hierShown = hrec && options.hierarchyOpen;

  EntryRef* attrib = ref;
  if (!attrib && !hrec) {
    attrib = object ? LocateAttrib(object, aname) : nullptr;
  } else if (!attrib) {
    short outFlags = 0;
    attrib = LocateHierAttrib(object, aname, hrec, 0, &outFlags, vm);
    if (outFlags & HIER_VARIOUS) return variousStatus;
  }
  if (!attrib) {
    // Noticing the attribute when it is made later.
    if (vm && object) DoAppendOneVersion(vm, object);
    return defaultStatus;
  }

  char expr[256] = "";
  short status;
  if (!GetOrSetExpression(attrib, at, expr, sizeof expr, 1)) {
    // An unreadable expression still counts as assigned for the whole attribute, which lets the
    // token read below show its content; a single place counts as default.
    status = whole ? assignedStatus : defaultStatus;
  } else if (!whole && stricmp_2(expr, "NULL") == 0) {
    status = defaultStatus;
  } else {
    // With the hierarchy open, `value` is left to the evaluation below, so the classifier gets
    // null and reports just the status.
    status = GetAttributeStringValue(expr, hierShown ? nullptr : value);
  }

  bool tokensRead = false;
  if (display && whole && (status == assignedStatus || hierShown)) {
    // An incomplete template is never evaluated.
    if (status == assignedStatus || !std::strstr(expr, kPlaceholder)) {
      // The flag is shared with other reads, so it is put back as soon as the tokens are in hand.
      const SInt16 savedInline = callByValueInline;
      callByValueInline = 1;
      SInt16 n = 0;
      TokenValue* toks = GetToksAndRefsWithVersions(attrib, &n, vm);
      callByValueInline = savedInline;
      if (toks && n > 0) {
        infstr inf = newinfstr(256);
        if (inf) {
          TokenValuesToInfStrWithVersions(toks, n, inf, 3, vm);
          SetDisplay(value, std::string(inftext(inf), static_cast<size_t>(inflength(inf))));
          tossinfstr(inf);
        }
        // The token read was given `vm`, so the closing step adds no marker of its own for the
        // attribute.
        tokensRead = true;
      } else {
        SetDisplay(value, BuilderString(_pstr_UNKNOWN));
      }
      if (toks) FreeToks(toks, n);
    }
  } else if (display && !whole && hierShown) {
    const char* text = nullptr;
    SInt16 err = 0;
    {
      QuietReads quiet(kQuietCantReadValue);
      text = GetATokWithInfoAndVersions(attrib, at, nullptr, vm);
      err = ConfigErr;
    }
    if (text) {
      SetDisplay(value, text);
    } else if (err == DirAccess) {
      const SInt16 savedInline = callByValueInline;
      callByValueInline = 1;
      EntryRef* target = GetAReferenceWithInfoAndVersions(attrib, at, nullptr, vm);
      if (target) {
        char name[kEntryNameBufferSize];
        char entries[256] = "";
        EntriesToBufferWithVersions(target, entries, 3, sizeof entries, vm);
        SetDisplay(value, std::string(GetEntryName(name, target) ? name : "") + "[" + entries + "]");
      }
      callByValueInline = savedInline;
    }
  }
  if (!tokensRead) DoAppendOneVersion(vm, attrib);
  return status;
}

void InitializeStatus(EntryRef* attrib, short status, short position, const char* defval, ChangesRecord* changes) {
  if (!attrib) return;
  if (changes) {
    *changes = NewChangesRecord();
    // Recording starts before the first edit, so that the emptying of the line is in the record
    // too.
    StartRememberingChanges(*changes);
  }
  short at = position;
  char placeholder[] = "x";
  if (position == -1) {
    EmptyContentLine(attrib);
    at = 0;
  } else {
    GetOrSetExpression(attrib, at, placeholder, sizeof placeholder, -1);
  }
  if (status == assignedStatus) {
    if (!defval || std::strcmp(defval, "\\") != 0) {
      std::string literal = defval && defval[0] ? defval : BuilderString(_str_UNKNOWN);
      SetOrAddATok(attrib, at, literal.data());
    }
  } else {
    SetOrAddATok(attrib, at, placeholder);
    // The token is made first, then its expression is replaced by the form; a status without a
    // form keeps the x.
    std::string form = Template(status);
    if (!form.empty()) GetOrSetExpression(attrib, at, form.data(), static_cast<SInt16>(form.size() + 1), -1);
  }
  if (changes) StopRememberingChanges(*changes);
}
