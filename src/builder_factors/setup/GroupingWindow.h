// The grouping window of the script (dialog 752, one at most): which
// subject-information items are grouping criteria, the value each group
// asks of the selected criterion, a criterion's modulo (dialog 746),
// whether the experimenter is told the group assigned, and when a subject
// name already run is warned about (pop-up menu 418).
//
// Every change is one undoable step of this window.
#pragma once

#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kGroupInfoDialogID = 752;
constexpr short kModuloDialogID = 746;
constexpr short kWarnWhenMenuID = 418;

// Items of dialog 752.
enum : short {
  gi_Icons = 1,
  gi_Criteria = 3,
  gi_Items = 4,
  gi_Add = 5,
  gi_Remove = 6,
  gi_Values = 8,
  gi_Modulo = 9,
  gi_Warn = 11,
  gi_Notify = 12,
  gi_IconGuide = 14,
  gi_NameGuide = 15,
  gi_ValueGuide = 16,
};

// Items of dialog 746.
enum : short { md_OK = 1, md_Cancel = 2, md_None = 3, md_Groups = 4, md_Number = 6, md_Value = 7 };

// Items of menu 418 and the "RestrictAlert" words they write; "Never" is
// read by the subject-number editor too.
enum : short {
  giw_AlwaysWarn = 1,
  giw_DiffExperiment = 2,
  giw_ScriptLoad = 3,
  giw_AppLoad = 4,
  giw_Never = 5,
};

// One value row: the group, and its value of the single selected criterion.
struct GroupListItem {
  unsigned char name[256];
  unsigned char value[256];  // length byte 255: no value box
  short vstyle;              // 0 a set value, 2 "Undefined"
  short current;             // the experiment's current group
};

extern WindowPtr groupInfo;
extern WindowProcRec giProcs;
extern ListHandle criteriaList, subInfoList, valueList;
extern ListDialogItemStruct criteriaRec, subInfoRec, valueRec;
extern VersionMarker* giVm;
extern VersionMarker* valuesVm;
extern short lastSelected;
extern short groupInfoNotify;
extern short groupInfoNoWarn;
extern MenuHandle warnWhenMenu;

// Opens the window, or brings it to the front.
void OpenGroupInfo();
void ReadGroupInfo(short update);
void ReadGroupInfoValues(short update);

void AddToCriteria();
void RemoveFromCriteria();
// 1 after OK, 0 after Cancel, -1 when the warning was declined or there is
// no single criterion.
short DoModuloDialog();
void InvertNotification();
// 1 when the choice changed.
short ChangeWarningSetting();
void OpenGroupCriteriaDialog();
void OpenValueDialog(short which, ListHandle list);
// Whether the click was in a value box (it is then handled).
short CheckClickValue(EventRecord* event);
void ActivateButtons();

// The pop-up item that a "RestrictAlert" token stands for.
short WarnSettingOfToken(const char* token);

void GroupsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                    int16_t lDataLen, ListHandle lHandle);

short GroupInfoEvent(WindowPtr wind, EventRecord* event);
void ActivateGroupInfo(WindowPtr wind, short on);
void GroupInfoBackground(WindowPtr wind);
short CloseGroupInfo(WindowPtr wind);
