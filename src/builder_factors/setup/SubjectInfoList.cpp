// The subject information window's marks and item removal (minimal form,
// see the header).
#include "builder_factors/setup/SubjectInfoList.h"

#include <string>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_factors/forms/FormTokens.h"
#include "script/read/EntryTable.h"
#include "shell/services/ShellServices.h"

using namespace forms;

namespace {

// The item named by definition row `row`, "" when there is none.
std::string RowName(short row) {
  EntryRef* items = LocateDataEntry("SubjectInfo");
  return row >= 0 ? TokenText(items, static_cast<short>(4 * row)) : "";
}

}  // namespace

void KillSubInfoTokenRec(AttribWindow*, EntryRef* items, short which, SubInfoTokenRec* sinfo, short killCriteria,
                         short killEntry) {
  if (!items || !sinfo) return;
  KillTokenInList(Entry("Console"), sinfo->name, 1);
  if (sinfo->curRecord > 1) {
    const std::string log = std::string("Log") + prompts[sinfo->curRecord - 1];
    KillTokenInList(Entry(log.c_str()), sinfo->name, 1);
  }
  if (sinfo->curPrompt > 1) KillTokenInList(Entry(prompts[sinfo->curPrompt - 1]), sinfo->name, 1);
  if (killEntry && Entry(sinfo->name)) DeleteEntry(sinfo->name);
  if (killCriteria) RenameCriteria(sinfo->name, nullptr);
  DeleteAttribListItem(items, nullptr, sinfo->name, which);
}

void StoreOn(short row) {
  std::string name = RowName(row);
  EntryRef* exp = GetCurExpEntry(-1);
  if (name.empty() || !exp) return;
  DeepAppendToken(SubOrCreate(exp, "DataHeader"), name);
}

void GroupOn(short row) {
  std::string name = RowName(row);
  if (name.empty()) return;
  MakeGroupCriteria(name.data(), 0);
  if (!IsLogged(name.data(), nullptr, nullptr)) StoreInLogFile(name.data());
}
