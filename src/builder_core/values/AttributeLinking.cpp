// The "Vary by" dialog (729): which factor and field, or which attribute
// of the group, block, template or experiment, gives a value; new factors
// and fields made from it; nested dialogs from its value box.
#include "builder_core/values/AttributeLinking.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/values/ValueChanges.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/ScriptFiles.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/services/ShellServices.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Item numbers in dialog 729. kFactorPop with kFactorSecond, and kAttribPop with kAttribSecond,
// are passed together to the pair drawing and clicking routines, so renumbering one means
// renumbering it in the dialog as well.
enum : short { kOK = 1, kCancel = 2, kFactorLabel = 4, kFactorPop = 5, kAttribLabel = 6, kAttribPop = 7,
               kValueBox = 9, kSourceName = 10, kIcon = 11, kAttribSecond = 12, kOpenFactor = 13,
               kFactorLabel2 = 14, kFactorSecond = 15 };
constexpr short kLinkDialogID = 729;
constexpr const char kPlaceholder[] = "\"???\"";
// Pairs of a key and the item it stands for, ended by a zero: a period or c gives Cancel, o gives
// OK.
const unsigned char kKeys[] = {'.', kCancel, 'c', kCancel, 'o', kOK, 0};

// Open link dialogs: those opened from a value box know they are nested.
short linkDepth = 0;
// The innermost dialog is last. The records are locals of running LinkAttribute calls, so each
// must be off this list before its call returns, or DataOf would read a dead record.
std::vector<LA_Data*> openLinks;

// The draw and update callbacks receive only a dialog pointer, so this search is how they get back
// to the record behind it.
LA_Data* DataOf(DialogPtr dial) {
  for (LA_Data* d : openLinks)
    if (d->dial == dial) return d;
  return nullptr;
}

// Items count from 1. A null menu or an item out of range, such as 0 for no choice, gives an empty
// string, so callers need not test first.
std::string ItemText(MenuHandle m, short item) {
  Str255 text = {0};
  if (m && item >= 1 && item <= CountMenuItems(m)) GetMenuItemText(m, item, text);
  return PStringToString(text);
}

std::string EntryName(EntryRef* ref) {
  char name[256] = "";
  return ref && GetEntryName(name, ref) ? name : "";
}

// A length-prefixed string of two characters: in AppendMenu's item syntax the parenthesis disables
// the item and the hyphen draws a line. The line counts as an item, which shifts the number of
// whatever follows it.
void AppendSeparator(MenuHandle m) {
  static const unsigned char kSeparator[] = {2, '(', '-'};
  AppendMenu(m, kSeparator);
}

MenuHandle NewLinkMenu() { return NewMenu(kStatusMenuID, reinterpret_cast<const unsigned char*>("\0")); }

// Where the other kinds keep their user lists: the kinds' list and type
// names, the list attribute, and the source's text and title word.
struct Source {
  short objects, object, list, icon;
  const char* name;
  const char* title;
};

// Gives the string numbers, icon and wording for one kind of source. An unlisted status gets zeros
// for its lists, which makes MakeOtherAttribsMenu offer no names, only the status items.
Source SourceOf(short status) {
  switch (status) {
    case groupStatus: return {_str_GROUPS, _str_GROUP, _str_GROUP_ATTRIBS, 180, "The Group", BuilderString(_str_GROUP)};
    case blockStatus: return {_str_BLOCKS, _str_BLOCK, _str_BLOCK_ATTRIBS, 181, "Block", BuilderString(_str_BLOCK)};
    case conditionStatus:
      return {_str_TRIAL_TYPES, _str_TRIAL_TYPE, _str_TRIAL_ATTRIBS, 182, "The Template", BuilderString(_str_TRIAL_TYPE)};
    case runmodeStatus: return {_str_EXPERIMENT, _str_EXPERIMENT, _str_EXP_ATTRIBS, 129, "Run Mode", "Run Mode"};
    default: return {0, 0, 0, 179, BuilderString(_pstr_UNKNOWN), BuilderString(_str_UNKNOWN)};
  }
}

// The pop-up's first items run parallel to the factors array, so item n is factors[n - 1]. No
// choice, the separator and the "New…" item all give null.
EntryRef* ChosenFactor(LA_Data* d) {
  return d->curFacts >= 1 && d->curFacts <= d->factorCount ? d->factors[d->curFacts - 1] : nullptr;
}

// The attribute pop-up's "New…" is closed when nested or for a file factor.
void GateNewField(LA_Data* d) {
  // For factor status acount is itself the number of the "New…" item, which is why it can be
  // passed to DisableMenuItem below.
  if (!d->attribs || d->in_status != factorStatus || d->acount < 1) return;
  EntryRef* f = ChosenFactor(d);
  // The running dialog is already counted in linkDepth, so nested means more than 1, not more than
  // 0.
  if (linkDepth > 1 || (f && GetListFactorType(f) == kFileListFactorIcon))
    DisableMenuItem(d->attribs, d->acount);
}

// curAttribs - acount is the status number, and only statuses above 3 have an editable argument.
// With acount 4, items 5 to 7 hide the box and item 8 onwards shows it. The click handling in
// LinkAttribute uses the same limit.
void ShowValueBox(LA_Data* d) { VisDItem(d->dial, kValueBox, d->attribs && d->curAttribs > d->acount + 3 ? 1 : 0); }

void Redraw(LA_Data* d) {
  DrawLAMenus(d->dial, kFactorPop);
  DrawLAIcon(d->dial, kIcon);
}

// Releases all that one dialog holds. It serves as the cancel procedure and is also called
// directly at the end, so it tests each pointer and copes with a record that is only partly set
// up.
void CloseLink(void* data) {
  auto* d = static_cast<LA_Data*>(data);
  if (d->dial) CloseADialog(d->dial, kLinkDialogID);
  d->dial = nullptr;
  if (d->facts) DisposeMenu(d->facts);
  if (d->attribs) DisposeMenu(d->attribs);
  d->facts = d->attribs = nullptr;
  if (d->factors) FreeObjectList(d->factors, d->factorCount);
  d->factors = nullptr;
  if (!openLinks.empty() && openLinks.back() == d) openLinks.pop_back();
  // Lowered unconditionally, so this must run exactly once for each time LinkAttribute raised the
  // depth. Callers pop the cancel procedure first for that reason.
  --linkDepth;
}

void MenusProc(DialogPtr dial, int16_t item) { DrawLAMenus(dial, item); }
void IconProc(DialogPtr dial, int16_t item) { DrawLAIcon(dial, item); }

// The value box's argument through a nested dialog.
void AskArgument(LA_Data* d, short viaMenu) {
  // The nested dialog edits this copy, so attrValBuff keeps its old text unless the call reports a
  // change.
  unsigned char arg[256];
  StringToPString(d->attrValBuff, arg);
  // The status number goes in as the item's distance past acount. UpdateLAString with this dialog
  // as its data lets the nested dialog refresh this one.
  if (HandleChangeAttributeString(d->ref, arg, static_cast<short>(d->curAttribs - d->acount), nullptr, d->hrec, viaMenu,
                                  UpdateLAString, d->dial)) {
    std::snprintf(d->attrValBuff, sizeof d->attrValBuff, "%s", PStringToString(arg).c_str());
    UpdateLAStringFromData(d);
  }
  // Done whatever the answer, because the nested dialog may have left another port current and
  // drawn over this one.
  SetPort(d->dial);
  Redraw(d);
}

// The factor and its field were made: the value names them.
void AfterFactorMade(LA_Data* d, EntryRef* factor, const char* field, bool fileForm) {
  // The factor pop-up was built before this factor existed, or not at all. The value 2 makes
  // UpdateLAStringFromData take the factor's name from directFactor and the field's from
  // attrValBuff.
  d->direct = 2;
  d->directFactor = factor;
  std::snprintf(d->attrValBuff, sizeof d->attrValBuff, "%s", field);
  UpdateLAStringFromData(d);
  builderWindowHooks.OpenTypedFactor(factor, d->hrec);
  if (fileForm) builderWindowHooks.WriteFileFactorAttributeToScript(factor, d->attrValBuff);
}

}  // namespace

// `dest` must hold 256 bytes; a longer token is cut to 255 characters. It is emptied first, so a
// null `text` still leaves a valid string. `text` itself is passed on and not copied, so the
// result points into the caller's buffer.
char* ReadStringIn(char* text, char* dest) {
  dest[0] = 0;
  if (!text) return nullptr;
  std::vector<char> token(std::strlen(text) + 8);
  char* next = GetConfigTok(text, token.data());
  std::snprintf(dest, 256, "%s", StripQuotes(token.data()));
  return next;
}

// The list name is the type with an "s" added. None or several objects both give null, since there
// would be no single right choice.
EntryRef* TrySingleForType(EntryRef* ref, const char* type) {
  std::string objects = std::string(type) + "s", object = type;
  short count = 0;
  EntryRef** list = GetObjectList(objects.data(), object.data(), ref, &count, 0);
  EntryRef* one = count == 1 ? list[0] : nullptr;
  // Done before the list is freed, because the caller goes on using this reference afterwards.
  if (one) UntrashRef(one);
  if (list) FreeObjectList(list, count);
  return one;
}

// Asks until the name is free or the user cancels, which returns 0 and adds nothing. Each round
// starts again from the description's prompt. A null `used`, as for a factor just made, skips the
// check for names in use. `result` must hold 256 bytes.
short CreateNewFactorAttrib(char* result, EntryRef* factor, TypeAttribDesc* desc, MenuHandle used) {
  char name[256];
  for (;;) {
    std::snprintf(name, sizeof name, "%s", desc ? desc->cprompt : "");
    const short got = GetNewObjectName(name, nullptr, "Field", rename_obj_new, nullptr, "Field", nullptr);
    if (!got) return 0;
    Str255 p;
    StringToPString(name, p);
    if (used && FindInMenu(used, p)) {
      std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_FIELD_NAME_IN_USE), name);
      MsgPrint(BuilderString(_SB_ERROR), 0, err_msg, ALLOW_OK | OK_DEFAULT, nullptr);
      continue;
    }
    const char* type = desc && desc->inType ? desc->inType->name : nullptr;
    AddObjAttributeType(factor, BuilderString(_str_FACTOR_ATTRIBS), name, type, desc ? desc->cprompt : nullptr);
    std::snprintf(result, 256, "%s", name);
    return got;
  }
}

// First finds the object to hold the factor, then makes the factor, asks for its field and only
// then attaches it. `attrib` is written only when a field was asked for, so callers pass it in
// empty.
short CreateNewFactorWithAttrib(EntryRef* ref, TypeAttribDesc* desc, char* attrib, EntryRef** fact_out,
                                short fileForm) {
  *fact_out = nullptr;
  EntryRef* holder = ref;
  EntryRef* data = LocateDataAttrib(ref, BuilderString(_str_OBJECT_TYPE));
  const char* type = data ? GetATokWithInfoAndVersions(data, 0, nullptr, nullptr) : nullptr;
  // For an event, a stimulus or a factor the new factor does not go on the object itself but on
  // one connected to it.
  if (type && (stricmp_2(type, BuilderString(_str_EVENT)) == 0 || stricmp_2(type, BuilderString(_str_STIMULUS)) == 0 ||
               stricmp_2(type, BuilderString(_str_FACTOR)) == 0)) {
    holder = nullptr;
    // Tried in this order, and the first kind with exactly one connected object wins. An event
    // used by two templates of a single block gets no template, so the factor goes to the block.
    for (short kind : {_str_TRIAL_TYPE, _str_BLOCK, _str_GROUP, _str_EXPERIMENT})
      if (!holder) holder = TrySingleForType(ref, BuilderString(kind));
    if (!holder) {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_NO_PLACE_TO_GO), ALLOW_OK | OK_DEFAULT, nullptr);
      return 0;
    }
  }
  EntryRef* factor = builderWindowHooks.CreateFactorObject(fileForm ? kFileListFactorIcon : kListFactorIcon);
  if (!factor) return 0;
  // A factor of the type with its own list is accepted without asking for a field; the others need
  // one.
  if (GetListFactorType(factor) == kListFactorWithListIcon || CreateNewFactorAttrib(attrib, factor, desc, nullptr)) {
    builderWindowHooks.AddFactorToObject(holder, factor);
    *fact_out = factor;
    return 1;
  }
  // The field was refused, so the factor made above is thrown away before it was attached to
  // anything.
  TrashBuilderEntry(factor);
  return 0;
}

// Builds the fields, a separator, "New…" and then the status items. Two fields give "New…" as item
// 4, so acount is 4 and status n is item 4 + n. Without fields there is no separator and acount is
// 1. The previous choice in curAttribs is lost.
MenuHandle MakeFactorAttribsMenu(LA_Data* d, EntryRef* factor, const char* select) {
  MenuHandle m = NewLinkMenu();
  short count = 0;
  AttribItemDef* defs = factor ? ReadDefinedAttribsList(factor, BuilderString(_str_FACTOR_ATTRIBS), &count, nullptr)
                               : nullptr;
  d->curAttribs = 0;
  for (short i = 0; i < count; ++i) {
    MyAppendMenu(m, defs[i].name, 0);
    // Underlined fields have the same attribute description as the value being linked; this is a
    // hint and does not limit the choice.
    if (d->desc && defs[i].desc == d->desc) SetItemStyle(m, static_cast<short>(i + 1), underline);
    if (select && stricmp_2(defs[i].name, select) == 0 && !d->curAttribs) d->curAttribs = static_cast<short>(i + 1);
  }
  if (defs) Free(defs);
  if (count) AppendSeparator(m);
  MyAppendMenu(m, "New\xC9", 0);
  // Must be counted after "New…" and before the status items go in, as every status number is
  // reckoned from it.
  d->acount = static_cast<short>(CountMenuItems(m));
  AppendAttributeStuffToMenu(m, 1);
  return m;
}

// Offers the names shared by all connected objects of the kind, then the status items. There is no
// "New…" here, so acount is simply the number of names and may be 0.
MenuHandle MakeOtherAttribsMenu(LA_Data* d, const char* select) {
  MenuHandle m = NewLinkMenu();
  const Source src = SourceOf(d->in_status);
  // These two lists run in parallel: an entry removed from one has to be removed from the other at
  // the same index. The marks come from the first object's list alone.
  std::vector<std::string> names;
  std::vector<bool> marked;
  if (src.objects) {
    std::string objects = BuilderString(src.objects), object = BuilderString(src.object);
    short count = 0;
    EntryRef** list = GetObjectList(objects.data(), object.data(), d->ref, &count, 0);
    for (short k = 0; k < count; ++k) {
      short n = 0;
      AttribItemDef* defs = ReadDefinedAttribsList(list[k], BuilderString(src.list), &n, nullptr);
      if (k == 0) {
        for (short i = 0; i < n; ++i) {
          names.emplace_back(defs[i].name);
          marked.push_back(d->desc && defs[i].desc == d->desc);
        }
      } else {
        // Only the names every object of the kind has.
        for (size_t j = names.size(); j-- > 0;) {
          // Going backwards keeps the indexes still to be visited valid after an erase. Lists of
          // A, B and then B, C leave only B, and an object without any attributes empties the
          // list.
          bool found = false;
          for (short i = 0; i < n && !found; ++i) found = stricmp_2(defs[i].name, names[j].c_str()) == 0;
          if (!found) {
            names.erase(names.begin() + static_cast<long>(j));
            marked.erase(marked.begin() + static_cast<long>(j));
          }
        }
      }
      if (defs) Free(defs);
    }
    if (list) FreeObjectList(list, count);
  }
  d->curAttribs = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    MyAppendMenu(m, names[i].c_str(), 0);
    if (marked[i]) SetItemStyle(m, static_cast<short>(i + 1), underline);
    if (select && !d->curAttribs && stricmp_2(names[i].c_str(), select) == 0) d->curAttribs = static_cast<short>(i + 1);
  }
  d->acount = static_cast<short>(names.size());
  AppendAttributeStuffToMenu(m, 1);
  return m;
}

// Rebuilds the caller's value from the record and tells the caller. It writes straight into the
// caller's text while the dialog is still open, which is why LinkAttribute keeps a copy for
// Cancel.
void UpdateLAStringFromData(LA_Data* d) {
  std::string part;
  if (d->direct) {
    // A field just created is not in the pop-up yet, so its name comes from attrValBuff.
    part = std::string("\"") + d->attrValBuff + "\"";
  } else if (!d->attribs) {
    part = BuilderString(_str_UNKNOWN);
  } else if (d->curAttribs > d->acount) {
    // Items past acount are statuses, written as the status name with its argument in parentheses.
    const char* fname = GetStatusString(static_cast<short>(d->curAttribs - d->acount));
    if (fname) part = std::string(fname) + "(" + d->attrValBuff + ")";
  } else if (d->curAttribs > 0) {
    part = "\"" + ItemText(d->attribs, d->curAttribs) + "\"";
  }
  std::string value = part;
  if (d->in_status == factorStatus) {
    const std::string factor = d->direct == 2 ? EntryName(d->directFactor) : ItemText(d->facts, d->curFacts);
    // With factor List1 and field Color the value becomes "List1", "Color", quotes included. With
    // no attribute part the comma is left out too.
    value = "\"" + factor + "\"" + (part.empty() ? "" : ", " + part);
  }
  // A length-prefixed string holds at most 255 characters, so longer text is cut. The caller's
  // buffer therefore needs 256 bytes.
  StringToPString(value.substr(0, 255), d->value);
  if (d->Update) d->Update(d->drawData);
}

// This is the update procedure handed to nested dialogs. It runs the outer record's own Update in
// turn, so a change travels outwards through each open level.
void UpdateLAString(LogicalAddress dial) {
  LA_Data* d = DataOf(static_cast<DialogPtr>(dial));
  if (!d) return;
  UpdateLAStringFromData(d);
  Redraw(d);
}

void DrawLAIcon(DialogPtr dial, short item) {
  LA_Data* d = DataOf(dial);
  if (!d) return;
  Rect box{};
  GetDItemRect(dial, item, &box);
  // Choosing another factor can change the icon, so the old one is cleared first.
  EraseRect(&box);
  PlotSmallIcon(d->icon, &box);
}

// Draws both pop-ups and the value box whichever item asked, so hooking one visible item is
// enough.
void DrawLAMenus(DialogPtr dial, short) {
  LA_Data* d = DataOf(dial);
  if (!d) return;
  SetPort(dial);
  if (d->facts) SpecialDrawStatusMenuPair(dial, d->facts, d->fmcount, kFactorPop, kFactorSecond, d->curFacts);
  Rect box{};
  if (d->attribs) {
    SpecialDrawStatusMenuPair(dial, d->attribs, d->acount, kAttribPop, kAttribSecond, d->curAttribs);
  } else {
    // There is no attribute pop-up until a factor is chosen, so its places are left blank.
    for (short item : {kAttribPop, kAttribSecond}) {
      GetDItemRect(dial, item, &box);
      EraseRect(&box);
    }
  }
  GetDItemRect(dial, kValueBox, &box);
  if (d->attribs && d->curAttribs > d->acount && IsShownDItem(dial, kValueBox)) {
    Str255 text;
    StringToPString(d->attrValBuff, text);
    DrawClickable(&box, text, bold);
  } else if (box.left < kHiddenLeftEdge) {
    // A hidden item lies at or beyond kHiddenLeftEdge, so only a box in its visible place needs
    // clearing.
    EraseRect(&box);
  }
}

// Parses the value, builds the menus, runs the dialog and cleans up. The value changes as the user
// works and is put back when the result is 0. The function can be entered again through
// AskArgument, so its state lives in the local record, the open list and linkDepth.
short LinkAttribute(EntryRef* ref, unsigned char* value, short in_status, TypeAttribDesc* desc, HierRec* hrec, short,
                    AttribUpdateProc Update, LogicalAddress drawData) {
  LA_Data d{};
  d.in_status = in_status;
  d.value = value;
  d.Update = Update;
  d.drawData = drawData;
  d.ref = ref;
  d.desc = desc;
  d.hrec = hrec;
  unsigned char saved[256];
  // Length byte and text, taken before anything can write to the value.
  std::memcpy(saved, value, static_cast<size_t>(value[0]) + 1);
  LoadStatusMenu();

  // The value: for a factor its name, then the attribute argument.
  std::string text = PStringToString(value);
  // ReadStringIn needs writable, zero-ended text, which the length-prefixed value is not.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  char factorName[256] = "", argument[256] = "";
  char* at = buffer.data();
  // For "List1", "Color" this reads List1 and the rest begins at "Color" once the blanks and
  // commas are skipped. Other kinds have no leading name, so the whole value is the argument.
  if (in_status == factorStatus) at = ReadStringIn(at, factorName);
  const char* rest = at ? at : "";
  while (*rest == ' ' || *rest == ',') ++rest;
  unsigned char shown[256] = {0};
  // An empty rest counts as the default status, which selects no item below.
  const short argStatus = *rest ? GetAttributeStringValue(rest, shown) : static_cast<short>(defaultStatus);
  if (argStatus == assignedStatus) {
    // A plain name selects an entry in the pop-up, so the value box only gets the placeholder. For
    // a status its argument is kept instead.
    ReadStringIn(const_cast<char*>(rest), argument);
    std::snprintf(d.attrValBuff, sizeof d.attrValBuff, "%s", kPlaceholder);
  } else {
    std::snprintf(d.attrValBuff, sizeof d.attrValBuff, "%s", PStringToString(shown).c_str());
  }

  // Read before this dialog raises the depth, so it tells whether another one was already open.
  const bool nested = linkDepth > 0;
  if (in_status == factorStatus) {
    std::string factors = BuilderString(_str_FACTORS), factor = BuilderString(_str_FACTOR);
    d.factors = GetFilteredObjectList(factors.data(), factor.data(), GetHierarchyBase(ref), &d.factorCount, 1, nullptr);
    if (d.factorCount == 0) {
      if (d.factors) FreeObjectList(d.factors, d.factorCount);
      d.factors = nullptr;
      std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_NO_FACTORS), BuilderString(_str_LISTS));
      // Nested, a file factor cannot be made: "Create" or Cancel only.
      const short answer =
          nested ? MsgPrint(BuilderString(_str_LISTS), 5, err_msg,
                            ALLOW_OK | ALLOW_CANCEL | RENAME_OK | OK_DEFAULT | NULLIFY_CANCEL, nullptr, "Create")
                 : MsgPrint(BuilderString(_str_LISTS), 5, err_msg,
                            ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA | RENAME_OK | RENAME_EXTRA | OK_DEFAULT |
                                NULLIFY_CANCEL,
                            nullptr, "Use File", "Create");
      if (answer != MSG_OK && answer != MSG_EXTRA) return 0;
      const bool fileForm = answer == MSG_EXTRA;
      EntryRef* made = nullptr;
      char field[256] = "";
      if (!CreateNewFactorWithAttrib(ref, desc, field, &made, fileForm ? 1 : 0)) return 0;
      // No dialog or cancel procedure exists on this path, so the record is entered and taken off
      // by hand around the call instead of through CloseLink.
      openLinks.push_back(&d);
      ++linkDepth;
      AfterFactorMade(&d, made, field, fileForm);
      openLinks.pop_back();
      --linkDepth;
      return -1;
    }
  }

  ++linkDepth;
  openLinks.push_back(&d);
  // Registered before the menus are made, so a cancel midway still frees what exists; the zeroed
  // record makes the missing parts harmless to CloseLink.
  PushCancelProc(CloseLink, &d);
  if (in_status == factorStatus) {
    d.facts = NewLinkMenu();
    for (short i = 0; i < d.factorCount; ++i) {
      const std::string name = EntryName(d.factors[i]);
      MyAppendMenu(d.facts, name.c_str(), 0);
      // The first name that matches without regard to case wins. If none does, curFacts stays 0
      // and no attribute pop-up is made until a factor is picked.
      if (!d.curFacts && stricmp_2(name.c_str(), factorName) == 0) d.curFacts = static_cast<short>(i + 1);
    }
    AppendSeparator(d.facts);
    MyAppendMenu(d.facts, "New\xC9", 0);
    // Three factors and the separator make "New…" item 5.
    d.fmcount = static_cast<short>(CountMenuItems(d.facts));
    if (nested) DisableMenuItem(d.facts, d.fmcount);
    EntryRef* chosen = ChosenFactor(&d);
    d.icon = chosen ? GetListFactorType(chosen) : static_cast<short>(kListFactorIcon);
    if (chosen) {
      d.attribs = MakeFactorAttribsMenu(&d, chosen, argument);
      // A status was given in place of a field name, so its item replaces whatever the name search
      // chose.
      if (argStatus != assignedStatus && argStatus != defaultStatus) d.curAttribs = static_cast<short>(d.acount + argStatus);
      GateNewField(&d);
    }
  } else {
    d.icon = SourceOf(in_status).icon;
    d.attribs = MakeOtherAttribsMenu(&d, argument);
    if (argStatus != assignedStatus && argStatus != defaultStatus) d.curAttribs = static_cast<short>(d.acount + argStatus);
  }
  // Compared at the end to tell 1 from -1. It stays 0 for the other kinds, which therefore return
  // 1 on OK.
  const short startFacts = d.curFacts;

  d.dial = OpenADialog(kLinkDialogID, 0);
  if (!d.dial) {
    // Removed first, so that CloseLink cannot run a second time for the same record.
    PopCancelProc();
    CloseLink(&d);
    std::memcpy(value, saved, static_cast<size_t>(saved[0]) + 1);
    return 0;
  }
  DialogPtr dial = d.dial;
  SetPort(dial);
  SetDItemProc(dial, kFactorPop, MenusProc);
  // Item 5 is hidden for the other kinds: the attribute pop-up draws then.
  if (in_status != factorStatus) SetDItemProc(dial, kAttribPop, MenusProc);
  SetDItemProc(dial, kIcon, IconProc);
  ShowValueBox(&d);
  Str255 title;
  if (in_status == factorStatus) {
    HideDItem(dial, kSourceName);
    StringToPString("Field:", title);
    SetDItemText(dial, kAttribLabel, title);
  } else {
    for (short item : {kFactorLabel, kFactorPop, kOpenFactor, kFactorLabel2, kFactorSecond}) HideDItem(dial, item);
    StringToPString(SourceOf(in_status).name, title);
    SetDItemText(dial, kSourceName, title);
  }
  char caption[300];
  std::snprintf(caption, sizeof caption, "Vary by %s",
                in_status == factorStatus ? BuilderString(_str_LIST) : SourceOf(in_status).title);
  StringToPString(caption, title);
  SetWTitle(dial, title);
  EnableDItem(dial, kOpenFactor, ChosenFactor(&d) ? 1 : 0);
  SetDialogDefaultItem(dial, kOK);
  ShowWindow(dial);

  short result = 0;
  int16_t hit = 0;
  bool done = false;
  while (!done) {
    keyMapping = kKeys;
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kOK) {
      result = d.curFacts == startFacts ? 1 : -1;
      done = true;
    } else if (hit == kCancel) {
      done = true;
    } else if (hit == kFactorPop && d.facts) {
      const short v = SpecialClickStatusPair(dial, d.facts, d.fmcount, kFactorPop, kFactorSecond, 1, d.curFacts);
      if (v == d.fmcount) {
        EntryRef* made = nullptr;
        char field[256] = "";
        // If the user backs out, nothing is set and the dialog simply stays open.
        if (CreateNewFactorWithAttrib(ref, desc, field, &made, 0)) {
          AfterFactorMade(&d, made, field, false);
          result = -1;
          done = true;
        }
      } else if (v > 0 && v != d.curFacts) {
        d.curFacts = v;
        // Building the new menu resets curAttribs, so the item number is carried across by hand.
        const short keep = d.curAttribs;
        if (d.attribs) DisposeMenu(d.attribs);
        d.attribs = MakeFactorAttribsMenu(&d, ChosenFactor(&d), nullptr);
        d.curAttribs = keep;
        GateNewField(&d);
        d.icon = GetListFactorType(ChosenFactor(&d));
        UpdateLAStringFromData(&d);
        EnableDItem(dial, kOpenFactor, 1);
        ShowValueBox(&d);
        Redraw(&d);
      }
    } else if ((hit == kAttribPop || hit == kAttribSecond) && d.attribs) {
      const short v =
          SpecialClickStatusPair(dial, d.attribs, d.acount, kAttribPop, kAttribSecond, hit == kAttribPop, d.curAttribs);
      if (v == 0) continue;
      // The status test matters: for the other kinds acount is the last shared name, not "New…".
      if (in_status == factorStatus && v == d.acount) {
        char field[256] = "";
        // Passing the current pop-up as `used` makes the name dialog refuse names already listed
        // there.
        if (CreateNewFactorAttrib(field, ChosenFactor(&d), desc, d.attribs)) {
          d.direct = 1;
          std::snprintf(d.attrValBuff, sizeof d.attrValBuff, "%s", field);
          UpdateLAStringFromData(&d);
          builderWindowHooks.OpenTypedFactor(ChosenFactor(&d), hrec);
          result = d.curFacts == startFacts ? 1 : -1;
          done = true;
        } else {
          UpdateLAStringFromData(&d);
        }
      } else if (v != d.curAttribs) {
        d.curAttribs = v;
        ShowValueBox(&d);
        // A factor status takes two arguments, a factor and a field, so it gets two placeholders.
        if (v - d.acount == factorStatus)
          std::snprintf(d.attrValBuff, sizeof d.attrValBuff, "%s %s", kPlaceholder, kPlaceholder);
        else
          std::snprintf(d.attrValBuff, sizeof d.attrValBuff, "%s", kPlaceholder);
        // The value already holds the placeholder before the argument is asked for, so refusing
        // the nested dialog leaves a complete expression.
        UpdateLAStringFromData(&d);
        Redraw(&d);
        if (v > d.acount + 3) AskArgument(&d, 1);
      }
    } else if (hit == kValueBox && d.attribs && d.curAttribs > d.acount + 3) {
      Rect box{};
      GetDItemRect(dial, kValueBox, &box);
      if (TrackInvertingBox(&box)) AskArgument(&d, 0);
    } else if (hit == kOpenFactor && ChosenFactor(&d)) {
      // The result stays 0 here, so opening the factor's window also puts the value back as Cancel
      // does.
      builderWindowHooks.OpenTypedFactor(ChosenFactor(&d), hrec);
      done = true;
    }
  }
  // The same order as after a failed open: unregister, then close once.
  PopCancelProc();
  CloseLink(&d);
  if (result == 0) {
    // The caller's window may show text from the abandoned edits, so it is redrawn after the value
    // is restored.
    std::memcpy(value, saved, static_cast<size_t>(saved[0]) + 1);
    if (Update) Update(drawData);
  }
  return result;
}
