// Value changes: choosing where the edit goes (the attribute, a temporary
// entry for one literal position, a shadow through a hierarchy), running
// the editor or the link dialogs, and writing the value form back.
#include "builder_core/values/ValueChanges.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/attributes/EntryLinkDialogs.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ValueLinks.h"
#include "builder_core/values/ShadowResults.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "shell/services/DialogRunner.h"

namespace {

// Expressions of one position are held whole up to this size.
constexpr SInt16 kExpressionRoom = 2048;

// Gives CheckTheAttribLinks the void signature that EndWriteHierAttrib's callback needs, dropping
// its result.
void CheckLinksOfCell(EntryRef* cell) { CheckTheAttribLinks(cell); }

// Writes `expr` as the value at `at`.
void WriteExpression(EntryRef* attribute, short at, std::string expr) {
  // The placeholder token makes position `at` exist before the expression replaces it. `expr` is
  // taken by value because the call needs a writable buffer, and the size passed counts the NUL.
  char placeholder[] = "x";
  SetOrAddATok(attribute, at, placeholder);
  GetOrSetExpression(attribute, at, expr.data(), static_cast<SInt16>(expr.size() + 1), -1);
}

std::string ReadExpression(EntryRef* attribute, short at) {
  // The same call reads here with a last argument of 1 and stores in WriteExpression with -1. A
  // failed read gives an empty expression.
  char expr[kExpressionRoom] = "";
  if (!GetOrSetExpression(attribute, at, expr, sizeof expr, 1)) return "";
  return expr;
}

}  // namespace

EntryRef* GetHierarchyBase(EntryRef* ref_in) {
  EntryRef* ref = ref_in;
  while (ref) {
    // The redirection test comes before the owner test, so such an entry leads to the object it
    // stands for and not to its own owner. The climb ends at the first entry without an owner; a
    // null input gives null.
    if (EntryRef* object = IsRedirectionEntry(ref, nullptr, nullptr)) {
      ref = object;
      continue;
    }
    EntryRef* owner = GetOwnerForReference(ref);
    if (!owner) break;
    ref = owner;
  }
  return ref;
}

short CheckTheAttribLinks(EntryRef* ref) { return CheckObjectLinks(ref, nullptr, nullptr, nullptr); }

short HandleChangeAttributeString(EntryRef* ref, unsigned char* valueBuf, short status, TypeAttribDesc* desc,
                                  HierRec* hrec, short viaMenu, AttribUpdateProc Update, LogicalAddress drawData) {
  // The range test relies on the external statuses lying between these two codes; a status
  // inserted among them would be sent to the entry-link dialog.
  if (status >= linkedStatus && status <= getCurrentStatus) return GetLinkToEntry(valueBuf);
  return LinkAttribute(ref, valueBuf, status, desc, hrec, viaMenu, Update, drawData);
}

short HandleChangeAttributeValue(EntryRef* ref, EntryRef* attrib, TypeAttribDesc* desc, short pos, const char* prompt,
                                 short status, unsigned char* currentValue, HierRec* hrec, short viaMenu,
                                 AttribUpdateProc Update, LogicalAddress drawData) {
  const bool stimuli = desc && stricmp_2(desc->dcod, BuilderString(_str_STIMULI)) == 0;
  const bool smart = desc && desc->smartDialog;
  // The flags are filled just when the attribute is located through the hierarchy. If the caller
  // passes `attrib`, they stay 0, and neither the shadow nor the hierarchy write-back below takes
  // place.
  short outFlags = 0;
  auto throughHierarchy = [&]() -> EntryRef* {
    return LocateHierAttrib(ref, prompt, hrec, HIER_WRITE | HIER_NO_INHERIT, &outFlags, nullptr);
  };

  EntryRef* attribute = nullptr;
  EntryRef* temporary = nullptr;
  if (status == assignedStatus && pos >= 0 && !smart) {
    attribute = attrib ? attrib : hrec ? throughHierarchy() : nullptr;
    // The attribute must already exist to edit one position of a literal; the other branch creates
    // a missing one.
    if (!attribute) attribute = LocateAttrib(ref, prompt);
    if (!attribute) return 0;
    char null[] = "NULL";
    // Positions count from 0, so editing position 2 needs three tokens; missing ones are filled
    // with NULL.
    FillToksUpTo(attribute, static_cast<SInt16>(pos + 1), null);
    // One position edited as a whole entry; it stays until the script
    // closes, so an editor left open keeps a valid entry.
    temporary = MakeHiddenEntry(prompt);
    if (!temporary) return 0;
    UntrashRef(temporary);
    // The expression at `pos` becomes token 0 of the temporary entry, and the end of this method
    // copies it the other way.
    WriteExpression(temporary, 0, ReadExpression(attribute, pos));
  } else {
    // The stimuli dialog receives the hierarchy itself, so for stimuli the attribute is taken from
    // the object and not looked up through `hrec`.
    attribute = attrib ? attrib : (hrec && !stimuli) ? throughHierarchy() : nullptr;
    if (!attribute) attribute = LocateOrCreateAttrib(ref, prompt);
    if (!attribute) return 0;
  }

  short result = 0;
  bool linksRemoved = false;
  if (status == assignedStatus && stimuli) {
    // The dialog gets its own copy of the hierarchy, since it stays open after this method
    // returns.
    builderWindowHooks.DoStimuliDialogWithHier(attribute, hrec ? ExtendHier(nullptr, hrec) : nullptr);
    result = -1;
  } else if (status == assignedStatus) {
    char title[300] = "";
    // The descriptor's message serves as the format. It receives the position when the smart
    // dialog edits one position, and 0 otherwise.
    if (desc) std::snprintf(title, sizeof title, desc->message, static_cast<int>(pos >= 0 && smart ? pos : 0));
    EntryRef* edited = temporary ? temporary : attribute;
    DialogCallBack callback = nullptr;
    LogicalAddress callbackData = nullptr;
    // A shadow is used when the whole attribute is edited and the hierarchy led to a non-default
    // place. If the shadow cannot be made, the editor works on the attribute itself without an end
    // callback.
    if (!temporary && hrec && (outFlags & HIER_NON_DEFAULT)) {
      ShadowRecord* shadow = nullptr;
      const SInt32 task = MakeShadowRecord(ref, prompt, attribute, hrec, &shadow);
      if (shadow) {
        edited = shadow->attrib;
        callback = RemoveShadowBackground;
        // The task's number travels as a pointer-sized value; RemoveShadowBackground casts it back
        // to find the shadow.
        callbackData = reinterpret_cast<LogicalAddress>(static_cast<intptr_t>(task));
      }
    }
    result = RunDCODCommandWithCallback(edited, desc ? desc->dcod : "", title, callback, callbackData);
    if (result == -1) TemporarilyHideHierarchy();
  } else {
    unsigned char argument[256];
    // The dialogs write into this copy, so the caller's value is untouched. A length byte of at
    // most 255 plus itself fits the 256 bytes.
    std::memcpy(argument, currentValue, static_cast<size_t>(currentValue[0]) + 1);
    result = HandleChangeAttributeString(ref, argument, status, desc, hrec, viaMenu, Update, drawData);
    if (result) {
      const char* name = GetStatusString(status);
      // The value form is the status's name with the argument in parentheses: a name F and the
      // argument abc give F(abc).
      std::string expr = std::string(name ? name : "") + "(" +
                         std::string(reinterpret_cast<const char*>(argument + 1), argument[0]) + ")";
      // The links of the old value are removed while it is still in place; afterwards the new
      // expression is stored and the object's links are checked again.
      linksRemoved = RemoveValueLinks(attribute) != 0;
      WriteExpression(attribute, pos < 0 ? 0 : pos, expr);
      CheckObjectLinks(ref, nullptr, nullptr, nullptr);
    }
  }
  // A nonzero result copies the temporary entry's token back to its position; with 0 the original
  // expression stays as it was.
  if (temporary && result) WriteExpression(attribute, pos, ReadExpression(temporary, 0));
  // Literal edits are left out, because on a redirected place their writes travel through the
  // shadow. The link check is passed along just when old links were removed above.
  if (result > 0 && (outFlags & HIER_REDIRECTED) && status != assignedStatus)
    EndWriteHierAttrib(attribute, ref, prompt, hrec, linksRemoved ? CheckLinksOfCell : nullptr);
  return result;
}

short ChangeAttributeValue(EntryRef* ref, EntryRef* attrib, AttribItemDef* def, HierRec* hrec, short hitMenu,
                           AttribUpdateProc Update, LogicalAddress drawData) {
  if (!ref || !def) return 0;
  if (!attrib) {
    attrib = LocateAttrib(ref, def->name);
    if (!attrib) {
      attrib = AddAttribType(ref, def->name, 0);
      if (!attrib) return 0;
      // An attribute added here gets its status and default before GetAttributeValue reads it
      // below, so the editor starts from a defined literal.
      InitializeStatus(attrib, assignedStatus, 0, def->desc ? def->desc->defval : nullptr, nullptr);
    }
  }
  unsigned char value[256] = {0};
  const short status = GetAttributeValue(nullptr, value, ref, attrib, def->pos, nullptr, nullptr);
  // The extra share keeps the object alive while dialogs run; TrashRef gives it back once the
  // change returns.
  UntrashRef(ref);
  const short result = HandleChangeAttributeValue(ref, attrib, def->desc, def->pos, def->name, status, value, hrec,
                                                  hitMenu, Update, drawData);
  TrashRef(ref);
  return result;
}
