// Making and setting the attributes window's title.
#include "builder_core/attributes/AttributesWindowTitle.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "foundations/lists/StringUtils.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Composes a window title from the object's name, a kind word where the name lacks one, and a
// closing word, then sets it if it differs from the title in place. UpdateWindowName takes the
// AttribWindow from the window's reference constant and can also refresh the name field, using the
// bare name without the added words.
constexpr short kNameField = 2;

// Both sides are lowered first, through unsigned char because tolower is undefined for negative
// values.
bool ContainsNoCase(const std::string& text, const char* word) {
  std::string a = text, b = word;
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

// Gives an empty string when there is no reference or its name can't be read.
std::string ObjectName(const AttribWindow* aw) {
  char name[256] = "";
  return aw->ref && GetEntryName(name, aw->ref) ? name : "";
}

}  // namespace

void MakeAttribsTitle(const AttribWindow* aw, char* title) {
  std::string name = ObjectName(aw);
  if (aw->stimulus) {
    // A name that already contains either form of the word is left alone, so the title doesn't
    // repeat it.
    if (!ContainsNoCase(name, BuilderString(_str_STIMULUS)) && !ContainsNoCase(name, BuilderString(_str_STIMULI)))
      name += std::string(" ") + BuilderString(_str_STIMULUS);
  } else if (aw->objType == 0 && !aw->actionish && !ContainsNoCase(name, BuilderString(_str_EVENT))) {
    name += std::string(" ") + BuilderString(_str_EVENT);
  }
  const char* word = aw->action ? "Parameters" : BuilderString(_str_ATTRIBUTES);
  // The lozenge says that edits go into the chosen cells.
  const bool toCells = aw->hrec && !HierWritingToDefault(aw->hrec);
  // Cut to 255 characters plus the terminator, which also fits the Str255 that UpdateWindowName
  // copies it into.
  std::snprintf(title, 256, toCells ? "\xD7 %s %s" : "%s %s", name.c_str(), word);
}

void UpdateWindowName(WindowPtr wind, short first, short textToo) {
  auto* aw = reinterpret_cast<AttribWindow*>(GetWRefCon(wind));
  if (!aw) return;
  char title[256];
  MakeAttribsTitle(aw, title);
  Str255 current;
  GetWTitle(wind, current);
  if (stricmp_2(PStringToString(current).c_str(), title) != 0) {
    Str255 p;
    StringToPString(title, p);
    SetWTitle(wind, p);
    if (!first) ChangeWindowMenuName(wind);
  }
  if (textToo && aw->nameProc) {
    Str255 p;
    StringToPString(ObjectName(aw), p);
    SetDItemText(GetDialogFromWindow(wind), kNameField, p);
    // The range 0 to 32767 selects the whole text, whatever its length.
    SelectDialogItemText(GetDialogFromWindow(wind), kNameField, 0, 32767);
  }
}
