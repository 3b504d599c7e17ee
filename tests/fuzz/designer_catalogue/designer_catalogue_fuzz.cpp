// The designer catalogue: the input as a resource file of catalogue
// resources ('evnt', 'othr', 'expa', 'attr', 'actn', 'inpt', 'timr',
// 'dfil', 'ordr', 'dele', 'eflg', the keyword submenus 'tmnu' and 'imnu'
// and the 'MENU' resources they name), opened above the application's
// file; the whole catalogue read, then the script editor's keyword menus
// built from it. Every text of every record is walked, so a record filled
// past its field shows.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "support/FuzzSupport.h"
#include "support/ScriptSupport.h"

namespace {

void Check(const char* text, size_t size, bool pascal) {
  const size_t len = pascal ? static_cast<unsigned char>(text[0]) + 1u : strnlen(text, size) + 1;
  if (len > size) {
    fprintf(stderr, "designer_catalogue: a text runs past its field\n");
    abort();
  }
}

void CheckType(const TypeDesc& t) {
  Check(t.name, sizeof t.name, false);
  Check(t.prompt, sizeof t.prompt, true);
  Check(t.direct, sizeof t.direct, false);
  Check(t.duration, sizeof t.duration, false);
  Check(t.flags, sizeof t.flags, false);
  for (short i = 0; i < t.attribCount; i++) {
    const TypeAttribDesc& a = t.attribs[i];
    Check(a.defName, sizeof a.defName, false);
    Check(a.attrib, sizeof a.attrib, false);
    Check(a.prompt, sizeof a.prompt, true);
    Check(a.cprompt, sizeof a.cprompt, false);
    Check(a.dcod, sizeof a.dcod, false);
    Check(a.message, sizeof a.message, false);
    Check(a.defval, sizeof a.defval, false);
    Check(a.flags, sizeof a.flags, false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  if (!fuzz::UseScriptEngine()) return 0;
  fuzz::OpenedResources file(data, size);
  if (!file.IsOpen()) return 0;
  ReadDesignerConfiguration();
  for (short i = 0; i < sbOdevCount; i++) CheckType(sbOdevs[i]);
  for (short i = 0; i < sbActionCount; i++) CheckType(sbActions[i]);
  for (const TypeDesc* set : {&eventAttribTypes, &trialAttribTypes, &expAttribTypes, &actAttribTypes,
                              &miscAttribTypes, &dataTypes})
    CheckType(*set);
  for (short i = 0; i < sbIdevCount; i++) {
    Check(sbIdevs[i].prompt, sizeof sbIdevs[i].prompt, true);
    Check(sbIdevs[i].none, sizeof sbIdevs[i].none, true);
    Check(sbIdevs[i].defval, sizeof sbIdevs[i].defval, false);
  }
  for (short i = 0; i < sbFlagCount; i++) Check(sbFlags[i].prompt, sizeof sbFlags[i].prompt, true);

  // The keyword menus, with the identifiers counted afresh for each input.
  subMenuAdditionIndex = 101;
  SetUpForMenuFillIn();
  MenuHandle menus[3];
  for (int i = 0; i < 3; i++)
    menus[i] = NewMenu(static_cast<SInt16>(234 + i), reinterpret_cast<ConstStr255Param>("\0"));
  if (menus[0]) FillInExperimentKeywords(menus[0]);
  if (menus[1]) FillInActionKeywords(menus[1]);
  if (menus[2]) FillInStateKeywords(menus[2]);
  DoneWithMenuFillIn();
  for (MenuHandle m : menus)
    if (m) DisposeMenu(m);
  for (SInt16 id = 101; id <= 215; id++)
    if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
  ForgetDesignerConfiguration();
  return 0;
}
