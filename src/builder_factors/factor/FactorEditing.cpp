// The factor window's edits of levels, level attributes, values, value
// statuses and the access order. Each writes the script through the
// script engine; the window re-reads when its versions move.
#include "builder_factors/factor/FactorEditing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/tree/ValueLinks.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/values/ValueChanges.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/factor/FactorTokens.h"
#include "builder_factors/factor/FactorWindowFrame.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "builder_factors/factorlist/FactorListWindow.h"
#include "builder_factors/factorlist/FactorNaming.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/StringConstants.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/Events.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Geometry.h"
#include "shell/startup/ShellGlobals.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/Menu.h"
#include "script/edit/EditInterface.h"
#include "script/read/ConfigTokenize.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/TextUndo.h"

namespace factor_window {

// Edits a factor's script entry from the rows and columns selected in its window. A factor stores
// its levels in one of two layouts. In the noncompact layout each level is an entry with
// attributes of its own. In the compact layout the factor's attributes run parallel to the level
// list, one token per level at the same index, or one inline entry per level for a multiple
// attribute. Weights run parallel in both layouts, so an edit that adds, removes or moves a level
// must do the same at the same index everywhere.
bool AutomaticallyNamed(EntryRef* levels) {
  const std::vector<std::string> texts = forms::TokenTexts(levels);
  if (texts.empty()) return false;
  // Position i must hold Item(i+1): Item1, Item2, Item3 passes, while Item1, Item3 fails at i = 1
  // because Item2 is expected there.
  for (size_t i = 0; i < texts.size(); i++)
    if (stricmp_2(texts[i].c_str(), ("Item" + std::to_string(i + 1)).c_str()) != 0) return false;
  return true;
}

}  // namespace factor_window

namespace {

using namespace factor_window;

DialogPtr Dial(WindowPtr wind) { return GetDialogFromWindow(wind); }

// Null when the factor has no level list yet; only CreateNewFactorLevel makes one.
EntryRef* Levels(FactorWindowData* d) { return LocateAttrib(d->ref, BuilderString(_str_LEVELS)); }

// Rows come back in ascending order. DeleteSelectedLevel depends on this when it corrects each row
// for the rows already deleted.
std::vector<short> SelectedRows(FactorWindowData* d) {
  std::vector<short> rows;
  for (short r = 0; d->levels && r < RowCount(d->levels); r++) {
    Cell c{r, 0};
    if (LGetSelect(false, &c, d->levels)) rows.push_back(r);
  }
  return rows;
}

// The selected matrix cells of the first selected cell's column, top down.
std::vector<short> SelectedValueRows(FactorWindowData* d, short* column) {
  std::vector<short> rows;
  *column = -1;
  if (!d->values) return rows;
  // The search starts at the top left cell, and the column of the first hit decides the whole
  // result. With (2,1), (3,1) and (3,2) selected as row and column, the column is 1 and the rows
  // are 2 and 3. The column stays -1 when nothing is selected, and DefAt turns that into null.
  Cell c{0, 0};
  if (!LGetSelect(true, &c, d->values)) return rows;
  *column = c.h;
  for (short r = c.v; r < RowCount(d->values); r++) {
    Cell at{r, c.h};
    if (LGetSelect(false, &at, d->values)) rows.push_back(r);
  }
  return rows;
}

// Accepts any row, including the negative one FirstSelectedRow gives without a selection, and
// answers null outside the list. This makes sense for noncompact factors only, where each token of
// the list refers to a level entry.
EntryRef* LevelEntry(FactorWindowData* d, short row) {
  EntryRef* levels = Levels(d);
  if (!levels || row < 0 || row >= CountTokens(levels)) return nullptr;
  return GetAReferenceWithInfoAndVersions(levels, row, nullptr, nullptr);
}

// Fetches the inline entry that holds one level's values of a multiple attribute. The lookup
// depends on the global callByValueInline, so it is set for this one call and then put back for
// other readers. A null attribute is accepted, which lets callers pass the result of LocateAttrib
// directly.
EntryRef* InlineAt(EntryRef* attr, short row) {
  if (!attr || row < 0 || row >= CountTokens(attr)) return nullptr;
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  EntryRef* entry = GetAReferenceWithInfoAndVersions(attr, row, nullptr, nullptr);
  callByValueInline = saved;
  return entry;
}

// Inserts `text` as an expression before value `at` (appended past the end).
void InsertExpression(EntryRef* ref, short at, const std::string& text) {
  // WriteExpression is given the index of an existing token, so a placeholder goes in first and is
  // then overwritten. With 3 tokens and at = 5 the placeholder is appended, at becomes 3, and the
  // text lands there.
  char placeholder[] = "x";
  const short count = CountTokens(ref);
  if (at >= count) {
    AddATok(ref, -1, 0, placeholder);
    at = static_cast<short>(CountTokens(ref) - 1);
  } else {
    AddATok(ref, at, 0, placeholder);
  }
  WriteExpression(ref, at, text);
}

// Flattens a whole attribute or inline entry to one line with single spaces between the
// expressions. AppendTokensOf splits such a line into tokens again when it is pasted.
std::string JoinedExpressions(EntryRef* ref) {
  std::string text;
  for (const std::string& e : forms::TokenTexts(ref)) {
    if (!text.empty()) text += ' ';
    text += e;
  }
  return text;
}

std::vector<std::string> ScriptTokens(const std::string& text) {
  std::vector<std::string> out;
  std::string source = text;
  // One token can be as long as the whole source, so the buffer is sized from the source with room
  // for the terminator.
  std::vector<char> result(source.size() + 2);
  char* at = source.data();
  while (at && *at) {
    // Cleared before each read so that a call that stores nothing is seen as the end of the text,
    // not as the previous token again.
    result[0] = 0;
    at = GetConfigTok(at, result.data());
    if (!result[0]) break;
    out.emplace_back(result.data());
  }
  return out;
}

// Kills from the last token down, so no remaining index shifts, and counts again on each pass.
void Empty(EntryRef* entry) {
  while (CountTokens(entry) > 0) KillATok(entry, static_cast<SInt16>(CountTokens(entry) - 1), 1);
}

// Each token is added as a placeholder and then written as an expression, as in InsertExpression.
// Existing tokens stay, so a caller that replaces a value calls Empty first.
void AppendTokensOf(EntryRef* entry, const std::string& text) {
  for (const std::string& tok : ScriptTokens(text)) {
    std::string unknown = BuilderString(_str_UNKNOWN);
    AddATok(entry, -1, 0, unknown.data());
    WriteExpression(entry, static_cast<short>(CountTokens(entry) - 1), tok);
  }
}

// The result points into the window's own array. A caller that runs an editor must copy the
// definition first, because a re-read frees that array.
AttribItemDef* DefAt(FactorWindowData* d, short column) {
  return d->adef && column >= 0 && column < d->acount ? &d->adef[column] : nullptr;
}

// Decides the compact storage: true means an inline entry per level, false a single token per
// level. A definition without a description counts as single.
bool Multiple(const AttribItemDef& def) { return def.desc && def.desc->multiple; }

void PutTrueMultiple(EntryRef* attr) {
  if (EntryRef* mult = LocateOrCreateAttrib(attr, "Multiple")) {
    std::string yes = GlobalString(sc_TRUE_WORD);
    SetOrAddATok(mult, 0, yes.data());
  }
}

}  // namespace

void CreateNewFactorLevel(WindowPtr wind, short how) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing) return;
  // A full level list would refuse the level, and then each attribute and
  // the weights their value, one message each; a level entry would be made
  // and left unconnected. Said once, before anything is written.
  if (EntryRef* full = LocateAttrib(d->ref, BuilderString(_str_LEVELS));
      full && CountTokens(full) >= kMaxShownLevels) {
    char message[512];
    std::snprintf(message, sizeof message, BuilderString(_msg_MOST_LEVELS), tree::NameOf(d->ref).c_str(),
                  static_cast<long>(CountTokens(full)));
    MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
    return;
  }
  // From here on each way out must end or cancel the step, or it would stay open.
  StartScriptUndoable(Dial(wind), "Create");
  EntryRef* levels = LocateOrCreateAttrib(d->ref, BuilderString(_str_LEVELS));
  if (!levels) {
    CancelScriptUndoable();
    return;
  }
  if (d->noncompact) {
    const std::string type = BuilderString(_str_LEVEL);
    EntryRef* level = how == 1    ? CreateNewObject(type.c_str())
                      : how == -1 ? PasteBuilderEntry(kLevelScrap, type.c_str())
                                  : ImportObject(type.c_str());
    if (!level) {
      CancelScriptUndoable();
      return;
    }
    std::string links = BuilderString(_str_LEVELS);
    if (!StandardConnectObject(d->ref, level, links.data())) {
      char message[512];
      std::snprintf(message, sizeof message, BuilderString(_msg_ALREADY_CONNECTED), tree::NameOf(level).c_str(),
                    tree::NameOf(d->ref).c_str());
      MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
    }
    EndScriptUndoable();
    return;
  }
  // The count before the append is also the index of the new level. With 3 levels n is 3, the name
  // is Item4, and its values belong at index 3.
  const short n = CountTokens(levels);
  forms::AppendToken(levels, "Item" + std::to_string(n + 1));
  for (short x = 0; x < d->acount; x++) {
    EntryRef* attr = LocateAttrib(d->ref, d->adef[x].name);
    // An attribute with more than n tokens already has one at the new index and is left alone. One
    // with exactly n tokens gets its placeholder appended.
    if (!attr || CountTokens(attr) > n) continue;
    char unknown[] = "???";
    AddATok(attr, CountTokens(attr) == n ? -1 : n, 0, unknown);
    // The new token of a multiple attribute becomes an inline entry, the form InlineAt looks up
    // when the level's value is edited.
    if (Multiple(d->adef[x])) {
      char empty[] = "";
      SetInlineEntry(attr, static_cast<SInt16>(CountTokens(attr) - 1), empty);
    }
  }
  // A new level weighs 1. A factor without weights is not given any.
  if (EntryRef* weights = LocateAttrib(levels, BuilderString(_str_WEIGHTS))) forms::AppendToken(weights, "1");
  EndScriptUndoable();
}

void DeleteSelectedLevel(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing) return;
  EntryRef* levels = Levels(d);
  if (!levels) return;
  short t = CountTokens(levels);
  // Decided once, before the first deletion, and applied to each selected row.
  const bool automatic = !d->noncompact && AutomaticallyNamed(levels);
  const std::string factorName = tree::NameOf(d->ref);
  short deleted = 0;
  for (short row : SelectedRows(d)) {
    // Each deletion moves the later levels up by one. With rows 1 and 3 selected, the second pass
    // deletes at 3 - 1 = 2.
    const short at = static_cast<short>(row - deleted);
    levels = Levels(d);
    if (!levels || at >= CountTokens(levels)) break;
    if (d->noncompact) {
      // The entry is found by its position in the list, so it must be fetched before its token is
      // killed. It is dismissed only if it is still valid afterwards.
      EntryRef* level = LevelEntry(d, at);
      if (level) UntrashRef(level);
      KillATok(levels, at, 1);
      if (level && ValidRef(level)) {
        std::string name = factorName;
        DismissObject(level, name.data());
      }
      if (level) TrashRef(level);
    } else {
      for (short x = 0; x < d->acount; x++) {
        EntryRef* attr = LocateAttrib(d->ref, d->adef[x].name);
        if (attr && at < CountTokens(attr)) KillATok(attr, at, 1);
      }
      // Automatic names lose the last name, not the one at the deleted row, so the numbering stays
      // unbroken. Deleting row 1 of Item1 to Item4 removes the values at index 1 and the name
      // Item4, leaving Item1 to Item3. Names chosen by the user go with their own row.
      if (automatic) {
        KillATok(levels, static_cast<SInt16>(t - 1), 1);
        t--;
      } else {
        KillATok(levels, at, 1);
      }
    }
    if (EntryRef* weights = LocateAttrib(levels, BuilderString(_str_WEIGHTS)))
      if (at < CountTokens(weights)) KillATok(weights, at, 1);
    if (d->levels) LDelRow(1, at, d->levels);
    // The matrix only has to lose one row here to match the number of levels, so the last one
    // goes; its cells are filled when the window reads the script again.
    if (d->values && RowCount(d->values) > 0) LDelRow(1, static_cast<int16_t>(RowCount(d->values) - 1), d->values);
    deleted++;
  }
}

void CopySelectedLevel(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  // A compact level is only a token in the list and has no entry to copy.
  if (!d || !d->noncompact) return;
  for (short row : SelectedRows(d))
    if (EntryRef* level = LevelEntry(d, row)) CopyBuilderEntry(level, kLevelScrap);
}

// Moves one level, where being its index once it has been taken out. From A B C D, which = 0 and
// where = 2 give B C A D; where = 3 meets a list of 3 and appends, giving B C D A.
void RearrangeLevels(WindowPtr wind, short which, short where) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing) return;
  EntryRef* levels = Levels(d);
  if (!levels || which < 0 || which >= CountTokens(levels) || where < 0) return;
  // The text must be read before the kill, since the token is its only source. The weights and
  // attribute values below follow the same order.
  const std::string text = ExpressionText(levels, which);
  KillATok(levels, which, 1);
  InsertExpression(levels, where, text);
  if (EntryRef* weights = LocateAttrib(levels, BuilderString(_str_WEIGHTS))) {
    if (which < CountTokens(weights)) {
      const std::string w = ExpressionText(weights, which);
      KillATok(weights, which, 1);
      InsertExpression(weights, where, w);
    }
  }
  // Noncompact values live in the level entries and travel with them. Compact values must be moved
  // separately, or they would end up under other levels.
  if (!d->noncompact) {
    for (short x = 0; x < d->acount; x++) {
      EntryRef* attr = LocateAttrib(d->ref, d->adef[x].name);
      if (!attr || which >= CountTokens(attr)) continue;
      const std::string value = ExpressionText(attr, which);
      KillATok(attr, which, 1);
      InsertExpression(attr, where, value);
    }
  }
  if (d->levels) {
    // Drawing is off while the selection follows the moved level, so the list redraws once. The
    // target is limited to the last row because where may lie past the end.
    LDoDraw(false, d->levels);
    const short last = static_cast<short>(RowCount(d->levels) - 1);
    LSetSelect(false, Cell{which, 0}, d->levels);
    LSetSelect(true, Cell{std::min(where, last), 0}, d->levels);
    LDoDraw(true, d->levels);
  }
}

short DoSelectedLevel(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return 0;
  const short row = FirstSelectedRow(d);
  if (row < 0) return 0;
  EntryRef* levels = Levels(d);
  if (!levels) return 0;
  if (!d->noncompact) {
    char name[256];
    nstrcpy(name, ExpressionText(levels, row).c_str(), sizeof name);
    std::string type = BuilderString(_str_LEVEL);
    // The name dialog runs before the undo step opens, so a cancelled or empty name leaves no step
    // behind.
    if (GetNewObjectName(name, nullptr, type.c_str(), 2, nullptr, type.c_str(), nullptr) > 0 && name[0]) {
      StartScriptUndoable(Dial(wind), "Rename");
      WriteExpression(levels, row, name);
      EndScriptUndoable();
    }
    return 1;
  }
  EntryRef* level = LevelEntry(d, row);
  if (!level) return 0;
  EntryRef* list = LocateOrCreateDataAttrib(d->ref, BuilderString(_str_FACTOR_ATTRIBS));
  OpenGeneralAttribsWindow(level, kLevelKindIcon, ChangeLevelNameProc, 0, list, nullptr, nullptr);
  // A modifier key held while the level opens closes the factor window behind it. The window data
  // is looked up again first, and 0 tells the caller not to go on using the window.
  if (GetCurrentKeyModifiers() & (optionKey | shiftKey | cmdKey | controlKey)) {
    if (GetFactorWindowData(wind)) CloseFactorWindow(wind);
    return 0;
  }
  return 1;
}

void OpenFactorListForLevel(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || !d->noncompact) return;
  if (EntryRef* level = LevelEntry(d, FirstSelectedRow(d))) OpenFactorList(level, nullptr);
}

void AddFactorAttribute(WindowPtr wind, short how) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing) return;
  StartScriptUndoable(Dial(wind), "Create Attrib");
  char name[256] = "";
  const std::string list = BuilderString(_str_FACTOR_ATTRIBS);
  const short result = how > 0 ? GetAttribType(d->ref, list.c_str(), name, attr_IS_FIELD)
                               : PasteAttribute(d->ref, list.c_str(), name, 0);
  // Both a zero result and an empty name mean that no attribute was chosen.
  if (!result || !name[0]) {
    CancelScriptUndoable();
    return;
  }
  if (!d->noncompact && !LocateAttrib(d->ref, name)) {
    EntryRef* attr = LocateOrCreateAttrib(d->ref, name);
    EntryRef* levels = Levels(d);
    const short n = levels ? CountTokens(levels) : 0;
    for (short i = 0; attr && i < n; i++) {
      char unknown[] = "???";
      AddATok(attr, -1, 0, unknown);
      // A negative result stands for a multiple attribute, so each placeholder becomes an inline
      // entry and the attribute is marked Multiple below.
      if (result < 0) {
        char empty[] = "";
        SetInlineEntry(attr, i, empty);
      }
    }
    if (attr && result < 0) PutTrueMultiple(attr);
  }
  EndScriptUndoable();
}

void DeleteSelectedAttribute(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing) return;
  const short column = SelectedColumn(d);
  if (column < 0) return;
  char name[256] = "";
  DeleteAttribListItem(d->ref, BuilderString(_str_FACTOR_ATTRIBS), name, column);
  // The name is filled in by the list deletion; while it is empty there is nothing to remove from
  // the levels or the factor.
  if (!name[0]) return;
  if (d->noncompact) {
    EntryRef* levels = Levels(d);
    for (EntryRef* level : levels ? tree::ListRefs(levels) : std::vector<EntryRef*>{}) {
      // Links are removed while the attribute still exists, since KillAttribType takes away the
      // entry they are found through.
      if (EntryRef* attr = LocateAttrib(level, name)) RemoveValueLinks(attr);
      KillAttribType(level, name);
    }
  } else {
    if (EntryRef* attr = LocateAttrib(d->ref, name)) RemoveValueLinks(attr);
    KillAttribType(d->ref, name);
  }
}

void CopySelectedAttribute(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  if (AttribItemDef* def = DefAt(d, SelectedColumn(d))) CopyAttribute(def->name, def->types, def->type, def->tattrib);
}

void ChangeSelectedAttribute(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  AttribItemDef* def = DefAt(d, d->single ? 0 : SelectedColumn(d));
  if (!def) return;
  // The old name is kept in a copy because it is needed for the renames after the definition has
  // been changed.
  char oldName[60];
  nstrcpy(oldName, def->name, sizeof oldName);
  short flags = attr_IS_FIELD;
  if (d->single) flags = static_cast<short>(flags + attr_STAT_NAME);
  // In a compact factor the stored form depends on whether the attribute is multiple, so the
  // dialog is held to the present choice. Noncompact levels have no such limit.
  if (!d->noncompact) flags = static_cast<short>(flags + (Multiple(*def) ? attr_FORCE_MULT : attr_NO_MULT));
  char newName[256] = "";
  const short result = ChangeAttribType(d->ref, BuilderString(_str_FACTOR_ATTRIBS), oldName, newName, flags);
  // With an unchanged name the change concerned only the definition, and no stored attribute has
  // to be renamed.
  if (!result || !newName[0] || stricmp_2(newName, oldName) == 0) return;
  if (d->noncompact) {
    EntryRef* levels = Levels(d);
    for (EntryRef* level : levels ? tree::ListRefs(levels) : std::vector<EntryRef*>{})
      ChangeAttribName(level, oldName, newName);
  } else {
    ChangeAttribName(d->ref, oldName, newName);
  }
  // Linked items refer to the attribute by name, so they must follow the rename. A missing list is
  // not created.
  if (EntryRef* linked = tree::ExistingDataAttrib(d->ref, BuilderString(_str_LINKED_ITEMS)))
    for (EntryRef* item : tree::ListRefs(linked)) ChangeLinkedAttribName(item, oldName, newName);
}

short DoSelectedValue(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing || !d->values) return 0;
  Cell c{0, 0};
  if (!LGetSelect(true, &c, d->values)) return 0;
  AttribItemDef* found = DefAt(d, c.h);
  if (!found) return 0;
  AttribItemDef def = *found;  // a re-read inside the editor frees `adef`
  EntryRef* owner = nullptr;
  EntryRef* value = nullptr;
  // Owner and value depend on the layout: the level and its attribute, the attribute and its
  // inline entry, or the factor and the shared attribute. Only in the last case does pos have to
  // say which token belongs to the level.
  if (d->noncompact) {
    owner = LevelEntry(d, c.v);
    if (!owner) return 0;
    value = LocateAttrib(owner, def.name);
  } else if (Multiple(def)) {
    owner = LocateOrCreateAttrib(d->ref, def.name);
    value = InlineAt(owner, c.v);
    if (!value) return 0;
  } else {
    owner = d->ref;
    value = LocateAttrib(d->ref, def.name);
    def.pos = c.v;
  }
  StartScriptUndoable(Dial(wind), "Change");
  const short result = ChangeAttributeValue(owner, value, &def, nullptr, 0, nullptr, nullptr);
  // Zero and negative results both cancel the step. The answer is 1 either way, because a value
  // was selected and handled.
  if (result > 0) EndScriptUndoable();
  else CancelScriptUndoable();
  return 1;
}

short DoStatusMenuChange(WindowPtr wind, Point, short item) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing || !d->values) return 0;
  Cell c{0, 0};
  if (!LGetSelect(true, &c, d->values)) return 0;
  AttribItemDef* found = DefAt(d, c.h);
  if (!found) return 0;
  AttribItemDef def = *found;
  const std::string bytes = CellBytes(d->values, c);
  // The first byte of a cell holds its status. It is read as unsigned so that values above 127 do
  // not turn negative, and an empty cell counts as defaultStatus.
  const short status = bytes.empty() ? static_cast<short>(defaultStatus) : static_cast<unsigned char>(bytes[0]);
  // Both checks come before the menu, so no status can be picked for a level whose entry cannot be
  // found.
  if (d->noncompact && !LevelEntry(d, c.v)) return 0;
  if (!d->noncompact && Multiple(def) && !InlineAt(LocateAttrib(d->ref, def.name), c.v)) return 0;
  DialogPtr dial = Dial(wind);
  LoadStatusMenu();
  // The second item is disabled for this click only and enabled again right after, since the menu
  // is shared.
  if (statusMenu) DisableMenuItem(statusMenu, 2);
  const short picked = ClickStatusPair(dial, fw_Status, fw_Status2, item == fw_Status ? 1 : 0, status);
  if (statusMenu) EnableMenuItem(statusMenu, 2);
  if (!picked) return 0;
  if (picked == status) return 1;
  StartScriptUndoable(dial, "Change");
  EntryRef* owner = nullptr;
  EntryRef* target = nullptr;
  // Stays -1 when the target belongs to this level alone. For an attribute shared by all levels it
  // is the row, so that only that token changes.
  short position = -1;
  if (d->noncompact) {
    owner = LevelEntry(d, c.v);
    target = owner ? LocateOrCreateAttrib(owner, def.name) : nullptr;
  } else if (Multiple(def)) {
    owner = LocateOrCreateAttrib(d->ref, def.name);
    target = InlineAt(owner, c.v);
  } else {
    owner = d->ref;
    target = LocateOrCreateAttrib(d->ref, def.name);
    position = c.v;
    def.pos = c.v;
  }
  if (!target) {
    CancelScriptUndoable();
    return 0;
  }
  // This needs the old status, so it runs before InitializeStatus puts in the new one.
  CheckNeedRemoveValueLinks(target, status, nullptr);
  InitializeStatus(target, picked, position, def.desc ? def.desc->defval : "", nullptr);
  const short result = ChangeAttributeValue(owner, target, &def, nullptr, 1, nullptr, nullptr);
  if (result == 0) {
    // An editor that changed nothing leaves no trace of the new status.
    EndScriptUndoable();
    DoScriptUndo(dial);
    ClearScriptUndo();
    ForgetOldUndo();
  } else if (result < 0) {
    CancelScriptUndoable();
  } else {
    EndScriptUndoable();
  }
  return 0;
}

void DoLevelPopUpMenu(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  // The window is read again only when a different order was actually chosen.
  if (d && factor_window::ChooseLevelAccess(wind, d->ref, fw_Access, &d->levelAccessOrder)) RereadFactorData(wind, 0);
}

void CopySelectedValues(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  short column = -1;
  const std::vector<short> rows = SelectedValueRows(d, &column);
  AttribItemDef* def = DefAt(d, column);
  if (rows.empty() || !def) return;
  std::vector<std::string> texts;
  for (short row : rows) {
    EntryRef* owner = d->noncompact ? LevelEntry(d, row) : d->ref;
    EntryRef* attr = owner ? LocateAttrib(owner, def->name) : nullptr;
    if (!attr) continue;
    if (d->noncompact) {
      texts.push_back(JoinedExpressions(attr));
    } else if (Multiple(*def)) {
      EntryRef* entry = InlineAt(attr, row);
      if (!entry) return;
      texts.push_back(JoinedExpressions(entry));
    } else {
      texts.push_back(row < CountTokens(attr) ? ExpressionText(attr, row) : "");
    }
  }
  if (texts.empty()) return;
  std::string sequence;
  // Each text ends in a NUL and one more NUL closes the list, so "a" and "b" give a, NUL, b, NUL,
  // NUL, 5 bytes. PasteValues reads it back in this form.
  for (const std::string& t : texts) sequence += t + '\0';
  sequence += '\0';
  const std::string first = texts[0] + '\0';
  // The clipboard must be cleared before the two flavors are added. Plain text carries only the
  // first value, while the column flavor carries them all.
  ZeroScrap();
  PutScrap(static_cast<int32_t>(first.size()), kTextScrap, first.data());
  PutScrap(static_cast<int32_t>(sequence.size()), kColumnScrap, sequence.data());
}

void PasteValues(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || d->fileSing) return;
  short column = -1;
  const std::vector<short> rows = SelectedValueRows(d, &column);
  AttribItemDef* found = DefAt(d, column);
  if (rows.empty() || !found) return;
  const AttribItemDef def = *found;
  bool columns = true;
  std::string data;
  // Reads one flavor into data, reports whether it held anything, and disposes of the handle
  // either way. The column flavor is tried first, and plain text only when it is missing.
  auto read = [&](SInt32 type) {
    Handle h = NewHandle(0);
    if (!h) return false;
    const int32_t size = GetScrap(h, type, nullptr);
    if (size > 0) data.assign(*h, static_cast<size_t>(size));
    DisposeHandle(h);
    return size > 0;
  };
  if (!read(kColumnScrap)) {
    columns = false;
    if (!read(kTextScrap)) return;
    data += '\0';
  }
  std::vector<std::string> strings;
  if (columns) {
    size_t at = 0;
    while (at < data.size()) {
      const size_t end = data.find('\0', at);
      std::string s = data.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // The closing NUL reads as an empty string and ends the list.
      if (s.empty()) break;
      strings.push_back(s);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  } else {
    strings.push_back(data.substr(0, data.find('\0')));
  }
  for (size_t n = 0; n < rows.size(); n++) {
    // Column values go to the selected rows one by one: 2 values on 4 rows fill the first two and
    // leave the rest unchanged. Plain text is written to every selected row instead.
    if (columns && n >= strings.size()) break;
    const std::string& text = columns ? strings[n] : strings[0];
    const short row = rows[n];
    if (d->noncompact) {
      EntryRef* level = LevelEntry(d, row);
      EntryRef* attr = level ? LocateOrCreateAttrib(level, def.name) : nullptr;
      if (!attr) continue;
      // A level's value is its whole attribute, as shown and edited.
      Empty(attr);
      AppendTokensOf(attr, text);
    } else if (Multiple(def)) {
      EntryRef* entry = InlineAt(LocateAttrib(d->ref, def.name), row);
      if (!entry) return;
      Empty(entry);
      AppendTokensOf(entry, text);
    } else {
      EntryRef* attr = LocateOrCreateAttrib(d->ref, def.name);
      if (!attr) continue;
      // The whole text replaces this level's value alone.
      if (row < CountTokens(attr)) {
        WriteExpression(attr, row, text);
      } else {
        char x1[] = "x";
        SetOrAddATok(attr, row, x1);
        // The index is limited to the last token, so the write stays inside the attribute even
        // when it is shorter than the row.
        WriteExpression(attr, static_cast<short>(std::min<short>(row, CountTokens(attr) - 1)), text);
      }
    }
  }
}
