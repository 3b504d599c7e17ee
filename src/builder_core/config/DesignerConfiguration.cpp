// The designer catalogue: its tables, the order resources are taken in,
// and the parsers of each resource type.
#include "builder_core/config/DesignerConfiguration.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/CatalogueFields.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/ConfigTokenize.h"
#include "shell/startup/ShellGlobals.h"

// Reads the designer catalogue from application resources into global tables and frees it again.
// ReadDesignerConfiguration drives the readers: for most resource types ReadTable collects the
// resources, sorts them by priority and then name, and hands each to a parser that fills one
// record from its fields. The named attribute sets come from 'othr' resources through
// ReadOtherTypeDesc instead. A table pointer that is not null marks its table as read, and
// ForgetDesignerConfiguration resets these pointers so that a later read starts afresh.
TypeDesc* sbOdevs = nullptr;
short sbOdevCount = 0;
TypeDesc eventAttribTypes{}, trialAttribTypes{}, expAttribTypes{}, actAttribTypes{}, miscAttribTypes{}, dataTypes{};
TypeDesc* sbActions = nullptr;
short sbActionCount = 0;
InDevRec* sbIdevs = nullptr;
short sbIdevCount = 0;
TimerDesc* sbTimers = nullptr;
short sbTimerCount = 0;
DfilDesc* sbDfils = nullptr;
short sbDfilCount = 0;
OrderDesc* sbOrders = nullptr;
short sbOrderCount = 0;
DeletionDesc* sbDeletions = nullptr;
short sbDeletionCount = 0;
FlagDesc* sbFlags = nullptr;
short sbFlagCount = 0;

namespace {

// The memory layer reports a free of null.
void FreeIf(void* p) {
  if (p) Free(static_cast<LogicalAddress>(p));
}

std::string FromPascal(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// `size` must be at least 1: with 0, `size - 1` would wrap to the largest size_t and the limit
// would be lost.
void CopyField(char* dest, size_t size, const std::string& text) {
  // The readers have checked the lengths; a name cut at "(" is shorter still.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

// The prompt pair: `prompt` length-prefixed, `cprompt` plain; an empty
// prompt stands for the name.
void SetPrompts(char* prompt, char* cprompt, size_t size, const char* name) {
  // The first byte is the length, so a 32-byte prompt holds at most 31 characters. An empty prompt
  // for the name "Sound" becomes the byte 5 followed by the five letters.
  if (prompt[0] == 0) {
    const size_t n = std::min(std::strlen(name), size - 1);
    prompt[0] = static_cast<char>(n);
    std::memcpy(prompt + 1, name, n);
  }
  // Event and action types pass null here, since their records keep only the length-prefixed form.
  // Otherwise `cprompt` must be as large as `prompt`: a length of 31 puts the terminator at index
  // 31, the last byte.
  if (cprompt) {
    const size_t n = static_cast<unsigned char>(prompt[0]);
    std::memcpy(cprompt, prompt + 1, n);
    cprompt[n] = 0;
  }
}

SInt32 IconOf(const std::string& iconName, const char* name) {
  return GetNamedIconID(iconName.empty() ? name : iconName.c_str());
}

// Folds only A to Z, so the order does not depend on a locale. Other bytes compare as unsigned
// values, which puts those from 128 up after all ASCII characters.
int CompareAsciiNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : static_cast<unsigned char>(*a);
    const int y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : static_cast<unsigned char>(*b);
    if (x != y || x == 0) return x - y;
  }
}

// The resources of a type, sorted unless `keepOrder`; every `rsrc` is
// loaded (released by the caller).
std::vector<RecourceRecord> SortedResources(ResType type, bool keepOrder) {
  std::vector<RecourceRecord> recs;
  const SInt16 n = CountResources(type);
  // Resource indexes start at 1. A resource that cannot be fetched is skipped, so the result can
  // be shorter than `n`; callers size their tables by the vector, not by CountResources.
  for (SInt16 i = 1; i <= n; i++) {
    Handle h = GetIndResource(type, i);
    if (!h) continue;
    Str255 resName = {0};
    GetResInfo(h, nullptr, nullptr, resName);
    RecourceRecord r{};
    r.rsrc = h;
    // `r.name` receives the name without its "(...)" part, so the sort and the records never see
    // the priority text.
    r.priority = CatalogueNamePriority(FromPascal(resName).c_str(), r.name, sizeof r.name);
    recs.push_back(r);
  }
  if (!keepOrder)
    std::stable_sort(recs.begin(), recs.end(), [](const RecourceRecord& a, const RecourceRecord& b) {
      // Lower numbers come first: "Zoom(10)" precedes "Alpha", which has the default priority 50.
      // The stable sort leaves records with equal priority and name in file order.
      if (a.priority != b.priority) return a.priority < b.priority;
      return CompareAsciiNoCase(a.name, b.name) < 0;
    });
  return recs;
}

// The name a record keeps: reported when it does not fit.
void SetName(char* dest, size_t size, const char* name) {
  // The 1 is for the terminator: 31 characters fit a 32-byte field, 32 are reported. The copy
  // after it cuts the name to fit in either case.
  if (std::strlen(name) + 1 > size) ReportCatalogueTextTooLong(name);
  CopyField(dest, size, name);
}

template <typename T>
T* NewTable(size_t count) {
  // At least one record, so that a table read empty is still "set".
  T* table = reinterpret_cast<T*>(Malloc(static_cast<SInt32>(sizeof(T) * std::max<size_t>(count, 1))));
  // Zeroed so that fields a parser does not reach read as empty text, zero or null.
  if (table) std::memset(static_cast<void*>(table), 0, sizeof(T) * std::max<size_t>(count, 1));
  return table;
}

// Reads one table: each resource of the type in catalogue order parsed
// into its record.
template <typename T, typename Parse>
void ReadTable(ResType type, T** table, short* count, Parse parse) {
  std::vector<RecourceRecord> recs = SortedResources(type, false);
  T* made = NewTable<T>(recs.size());
  // The table pointer and count are left as they were, so a reader guarded by its pointer tries
  // again on the next call. The handles still have to be released here, as SortedResources leaves
  // them to its caller.
  if (!made) {
    for (RecourceRecord& r : recs) ReleaseResource(r.rsrc);
    return;
  }
  // Published before parsing: an item's `inType` points into the table.
  *table = made;
  *count = static_cast<short>(recs.size());
  for (size_t i = 0; i < recs.size(); i++) {
    // The name must be set before `parse` runs, because the parsers fall back on it for an empty
    // prompt or icon name.
    SetName(made[i].name, sizeof made[i].name, recs[i].name);
    CatalogueFields f(ResourceBytes(recs[i].rsrc));
    ReleaseResource(recs[i].rsrc);
    parse(&made[i], f);
  }
}

// The 'attr' definition named `defName` into `a`; fatal when missing.
void ReadAttributeDefinition(TypeAttribDesc* a) {
  Str255 pname;
  CopyCStringToPascal(a->defName, pname);
  Handle h = GetNamedResource('attr', pname);
  if (!h) {
    std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_ATTR_DESC_NF), a->defName);
    FatalError(BuilderString(_SB_ERROR), err_msg);
    return;
  }
  CatalogueFields f(ResourceBytes(h));
  ReleaseResource(h);
  // The reads follow the order of the fields in the resource and cannot be rearranged. The text
  // after the default value is read only to step past it.
  f.Text(a->dcod, sizeof a->dcod);
  f.Text(a->message, sizeof a->message);
  f.Text(a->defval, sizeof a->defval);
  (void)f.AnyText();
  f.Text(a->flags, sizeof a->flags);
  const size_t len = std::strlen(a->flags);
  // The first flag character 'M' sets `multiple`; the second sets `smartDialog`, which is on when
  // that character is absent. "M0" gives multiple without the smart dialog, while empty flags give
  // the reverse.
  a->multiple = len > 0 && a->flags[0] == 'M';
  a->smartDialog = len < 2 || a->flags[1] == '1';
}

// One attribute item; `longForm` has the attribute name field. An empty
// definition name (an 'expa' item) is `defaultName`, which in the short
// form is also the attribute name.
// False when the item's fields were cut short (already reported).
bool ReadAttributeItem(TypeAttribDesc* a, CatalogueFields& f, bool longForm, const char* defaultName,
                       TypeDesc* owner) {
  std::memset(static_cast<void*>(a), 0, sizeof *a);
  f.Text(a->defName, sizeof a->defName);
  if (!a->defName[0] && defaultName) CopyField(a->defName, sizeof a->defName, defaultName);
  char attrib[32] = "";
  // The short form has no such field in the resource, so reading it there would shift every later
  // field by one.
  if (longForm) f.Text(attrib, sizeof attrib);
  char prompt[32] = "";
  f.Text(prompt, sizeof prompt, true);
  const std::string addition = f.AnyText();
  char override[64] = "";
  f.Text(override, sizeof override);
  // Checked before the definition is looked up, so that an item cut short does not lead to a fatal
  // error over a name that was never read whole.
  if (f.Failed()) return false;

  // Fills `message` and `defval` from the shared definition, so it must come before the item's
  // addition is appended and its override applied.
  ReadAttributeDefinition(a);
  if (longForm)
    CopyField(a->attrib, sizeof a->attrib, attrib[0] ? attrib : a->defName);
  else
    CopyField(a->attrib, sizeof a->attrib, defaultName ? defaultName : a->defName);
  std::memcpy(a->prompt, prompt, sizeof prompt);
  SetPrompts(a->prompt, a->cprompt, sizeof a->prompt, a->attrib);
  // `message` has 256 bytes, one for the terminator. With 250 characters present, an addition of 5
  // fits exactly; one of 6 is reported and left out whole, and the definition's message stays as
  // it is.
  const size_t have = std::strlen(a->message);
  if (have + addition.size() > 255)
    ReportCatalogueTextTooLong(addition);
  else
    std::memcpy(a->message + have, addition.c_str(), addition.size() + 1);
  // An empty override keeps the default value of the definition.
  if (override[0]) CopyField(a->defval, sizeof a->defval, override);
  a->inType = owner;
  return true;
}

void ReadAttributeItems(TypeDesc* t, CatalogueFields& f, bool longForm) {
  const short n = f.Short();
  t->attribCount = 0;
  t->attribs = nullptr;
  if (n <= 0) return;
  // The array has room for all `n` items, but `attribCount` can end lower. If the third of five is
  // cut short, reading stops with a count of 2 and the remaining slots must not be used.
  t->attribs = NewTable<TypeAttribDesc>(static_cast<size_t>(n));
  if (!t->attribs) return;
  // Only the items read whole count.
  for (short i = 0; i < n && ReadAttributeItem(&t->attribs[i], f, longForm, nullptr, t); i++) t->attribCount++;
}

// 'evnt' and 'othr'.
void ParseEventType(TypeDesc* t, CatalogueFields& f) {
  // The calls mirror the field order of the resource: a field added or removed there needs the
  // same change here, as nothing in the data names the fields.
  f.Text(t->prompt, sizeof t->prompt, true);
  SetPrompts(t->prompt, nullptr, sizeof t->prompt, t->name);
  f.Text(t->direct, sizeof t->direct);
  t->iconID = IconOf(f.AnyText(), t->name);
  f.Text(t->duration, sizeof t->duration);
  t->color.red = static_cast<UInt16>(f.Short());
  t->color.green = static_cast<UInt16>(f.Short());
  t->color.blue = static_cast<UInt16>(f.Short());
  f.Text(t->flags, sizeof t->flags);
  ReadAttributeItems(t, f, true);
}

// Actions have no `direct`, duration or colour fields, and their attributes use the short form, so
// each attribute takes its definition's name.
void ParseActionType(TypeDesc* t, CatalogueFields& f) {
  f.Text(t->prompt, sizeof t->prompt, true);
  SetPrompts(t->prompt, nullptr, sizeof t->prompt, t->name);
  t->iconID = IconOf(f.AnyText(), t->name);
  f.Text(t->flags, sizeof t->flags);
  ReadAttributeItems(t, f, false);
}

void ParseInputType(InDevRec* d, CatalogueFields& f) {
  f.Text(d->prompt, sizeof d->prompt, true);
  SetPrompts(d->prompt, d->cprompt, sizeof d->prompt, d->name);
  d->icon = IconOf(f.AnyText(), d->name);
  f.Text(d->dcod, sizeof d->dcod);
  f.Text(d->msg, sizeof d->msg);
  f.Text(d->defval, sizeof d->defval);
  f.Text(d->none, sizeof d->none, true);
  f.Text(d->flags, sizeof d->flags);
}

void ParseTimer(TimerDesc* d, CatalogueFields& f) {
  f.Text(d->prompt, sizeof d->prompt, true);
  SetPrompts(d->prompt, d->cprompt, sizeof d->prompt, d->name);
  d->iconID = IconOf(f.AnyText(), d->name);
  f.Text(d->flags, 128);
}

void ParseDataFilter(DfilDesc* d, CatalogueFields& f) {
  f.Text(d->prompt, sizeof d->prompt, true);
  SetPrompts(d->prompt, d->cprompt, sizeof d->prompt, d->name);
  d->iconID = IconOf(f.AnyText(), d->name);
}

// Serves both tables, which differ only in the message shown when the name has no identifier.
void ParseOrderOrDeletion(OrderDesc* d, CatalogueFields& f, short missingMessage) {
  f.Text(d->prompt, sizeof d->prompt, true);
  SetPrompts(d->prompt, d->cprompt, sizeof d->prompt, d->name);
  d->iconID = IconOf(f.AnyText(), d->name);
  f.Text(d->dcod, sizeof d->dcod);
  f.Text(d->message, sizeof d->message);
  f.Text(d->flags, 128);
  d->qorx = QORXNameToID(d->name);
  // The record stays in the table with `qorx` 0 after the message, so a reader of the table has to
  // allow for that value.
  if (!d->qorx) {
    std::snprintf(err_msg, sizeof err_msg, BuilderString(missingMessage), d->name);
    MsgPrint(BuilderString(_SB_ERROR), 5, err_msg, ALLOW_OK + OK_DEFAULT, LogFP);
  }
}

void ParseFlag(FlagDesc* d, CatalogueFields& f) {
  f.Text(d->prompt, sizeof d->prompt, true);
  SetPrompts(d->prompt, d->cprompt, sizeof d->prompt, d->name);
  d->iconID = IconOf(f.AnyText(), d->name);
  d->flags[0] = 0;
}

// Appends one attribute per 'expa' resource, in file order, to `type`.
void AppendExtraExperimentAttributes(TypeDesc* type) {
  // Taken in file order, since the attributes are appended in the order found.
  std::vector<RecourceRecord> recs = SortedResources('expa', true);
  if (recs.empty()) return;
  const size_t have = type->attribCount > 0 ? static_cast<size_t>(type->attribCount) : 0;
  TypeAttribDesc* all = NewTable<TypeAttribDesc>(have + recs.size());
  if (!all) {
    for (RecourceRecord& r : recs) ReleaseResource(r.rsrc);
    return;
  }
  // The old array is copied before it is freed. The copied items' `inType` stays right, because it
  // points at `type` and not into the array being replaced.
  if (have) std::memcpy(static_cast<void*>(all), type->attribs, sizeof(TypeAttribDesc) * have);
  FreeIf(type->attribs);
  type->attribs = all;
  for (size_t i = 0; i < recs.size(); i++) {
    CatalogueFields f(ResourceBytes(recs[i].rsrc));
    ReleaseResource(recs[i].rsrc);
    // The slot is chosen by `attribCount`, not by `i`, so a failed item leaves no gap. With 6
    // attributes and two resources of which the first fails, the second takes slot 6 and the count
    // ends at 7.
    if (ReadAttributeItem(&all[type->attribCount], f, false, recs[i].name, type)) type->attribCount++;
  }
}

void ReadOther(TypeDesc* type, const char* name) {
  Str255 pname;
  CopyCStringToPascal(name, pname);
  ReadOtherTypeDesc(type, pname);
}

bool loadedStrings = false;

}  // namespace

// Splits a resource name such as "Sound(10)" into the name "Sound" and the priority 10. Without
// "(", or when the text inside is not an integer, the priority is 50; the name is cut at "("
// either way, and a space before it is kept.
short CatalogueNamePriority(const char* resourceName, char* name, size_t nameSize) {
  std::string text(resourceName);
  const size_t open = text.find('(');
  short priority = 50;
  if (open != std::string::npos) {
    std::string inner = text.substr(open + 1);
    // The closing parenthesis at this level, quotes and groups passed over.
    char* start = inner.data();
    char* close = SkipTo(start, ')');
    std::string number(start, static_cast<size_t>(close - start));
    if (!number.empty() && isint(number.data())) priority = static_cast<short>(std::atoi(number.c_str()));
    text.resize(open);
  }
  CopyField(name, nameSize, text);
  return priority;
}

void ReadOtherTypeDesc(TypeDesc* type, const unsigned char* name) {
  // Clears the record without freeing, so `type` must not still own an `attribs` array when this
  // is called.
  std::memset(static_cast<void*>(type), 0, sizeof *type);
  const std::string cname = FromPascal(name);
  SetName(type->name, sizeof type->name, cname.c_str());
  Handle h = GetNamedResource('othr', name);
  if (!h) {
    std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_COULDNT_FIND_OTHER), cname.c_str());
    FatalError(BuilderString(_SB_ERROR), err_msg);
    return;
  }
  CatalogueFields f(ResourceBytes(h));
  ReleaseResource(h);
  ParseEventType(type, f);
  // 0x0A is the length of "Experiment". The literal is split because "E" is a hexadecimal digit
  // and would otherwise be taken into the escape.
  static const unsigned char kExperiment[] = "\x0A" "Experiment";
  if (EqualString(name, kExperiment, true, false)) AppendExtraExperimentAttributes(type);
}

void ReadActionTypes() {
  if (!sbActions) ReadTable('actn', &sbActions, &sbActionCount, ParseActionType);
}

// Builds a new table on every call, unlike the other readers, so the caller tests `sbIdevs` first.
void ReadIDEVTypes() { ReadTable('inpt', &sbIdevs, &sbIdevCount, ParseInputType); }

void ReadTimerTypes() {
  if (!sbTimers) ReadTable('timr', &sbTimers, &sbTimerCount, ParseTimer);
}

void ReadDfilTypes() {
  if (!sbDfils) ReadTable('dfil', &sbDfils, &sbDfilCount, ParseDataFilter);
}

void ReadOrderTypes() {
  if (!sbOrders)
    ReadTable('ordr', &sbOrders, &sbOrderCount,
              [](OrderDesc* d, CatalogueFields& f) { ParseOrderOrDeletion(d, f, _msg_ORDER_QORX_NF); });
}

void ReadDeletionTypes() {
  if (!sbDeletions)
    ReadTable('dele', &sbDeletions, &sbDeletionCount,
              [](DeletionDesc* d, CatalogueFields& f) { ParseOrderOrDeletion(d, f, _msg_DELETE_QORX_NF); });
}

void ReadFlagTypes() {
  if (!sbFlags) ReadTable('eflg', &sbFlags, &sbFlagCount, ParseFlag);
}

void ReadDesignerConfiguration() {
  if (!loadedStrings) {
    (void)BuilderString(_SB_ERROR);
    // Not reset by ForgetDesignerConfiguration, so this step runs once even when the catalogue is
    // read again.
    loadedStrings = true;
  }
  // The event table stands for the whole catalogue: once it is set, nothing below runs again, even
  // if another table is still null.
  if (sbOdevs) return;
  ReadTable('evnt', &sbOdevs, &sbOdevCount, ParseEventType);
  ReadOther(&eventAttribTypes, "Event");
  ReadOther(&trialAttribTypes, "TrialType");
  ReadOther(&expAttribTypes, "Experiment");
  ReadOther(&actAttribTypes, "Action");
  ReadOther(&miscAttribTypes, "Misc");
  ReadOther(&dataTypes, "DataTypes");
  ReadActionTypes();
  if (!sbIdevs) ReadIDEVTypes();
  ReadTimerTypes();
  ReadDfilTypes();
  ReadOrderTypes();
  ReadDeletionTypes();
  ReadFlagTypes();
}

void ForgetDesignerConfiguration() {
  auto dropTypes = [](TypeDesc* table, short count) {
    // The attribute arrays hang off the records, so they go before the table that holds the
    // pointers to them.
    for (short i = 0; table && i < count; i++) FreeIf(table[i].attribs);
    FreeIf(table);
  };
  dropTypes(sbOdevs, sbOdevCount);
  dropTypes(sbActions, sbActionCount);
  for (TypeDesc* set : {&eventAttribTypes, &trialAttribTypes, &expAttribTypes, &actAttribTypes, &miscAttribTypes,
                        &dataTypes}) {
    // The sets are global records, not allocated ones: only their attributes are freed, and
    // clearing the record removes the stale pointer and count.
    FreeIf(set->attribs);
    std::memset(static_cast<void*>(set), 0, sizeof *set);
  }
  FreeIf(sbIdevs);
  FreeIf(sbTimers);
  FreeIf(sbDfils);
  FreeIf(sbOrders);
  FreeIf(sbDeletions);
  FreeIf(sbFlags);
  // Null pointers and zero counts make the loops over the tables do nothing and let the guarded
  // readers run again.
  sbOdevs = sbActions = nullptr;
  sbIdevs = nullptr;
  sbTimers = nullptr;
  sbDfils = nullptr;
  sbOrders = sbDeletions = nullptr;
  sbFlags = nullptr;
  sbOdevCount = sbActionCount = sbIdevCount = sbTimerCount = sbDfilCount = sbOrderCount = sbDeletionCount =
      sbFlagCount = 0;
}
