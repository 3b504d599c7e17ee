// The calls that the builder core and the graphic layout make into the
// windows standing above them: the layout's stimulus dialogs, object
// windows and floating windows, and the factor builder's windows, tables
// and links. The layout (`InstallLayoutHooks`) and the factor builder
// (`InstallFactorHooks`) set them at start-up, when they also fill their
// kinds' procedures in `objProcRecs`.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

struct EntryRef;
struct HierRec;

struct BuilderWindowHooks {
  // The graphic layout's.
  Hook<short(EntryRef*, MenuHandle)> GrayOutNotSubstim{"GrayOutNotSubstim"};
  Hook<void(EntryRef*, HierRec*)> DoStimuliDialogWithHier{"DoStimuliDialogWithHier"};
  Hook<void(EntryRef*, SInt32)> ExternSelectItem{"ExternSelectItem"};
  Hook<void()> PrepareToOpenGhost{"PrepareToOpenGhost"};
  Hook<short(WindowPtr, void (*)(WindowPtr, short))> DoneOpeningGhost{"DoneOpeningGhost"};
  Hook<void(WindowPtr)> CloseGhostWindow{"CloseGhostWindow"};
  Hook<short()> GhostWindowsSuspended{"GhostWindowsSuspended"};
  Hook<void(EntryRef*, const char*, const char*)> UpdateEventnameReferences{"UpdateEventnameReferences"};
  Hook<void(EntryRef*)> OpenGroupWindow{"OpenGroupWindow"};
  Hook<void(EntryRef*, HierRec*, SInt32)> OpenBlockListWindow{"OpenBlockListWindow"};

  // The factor builder's.
  Hook<void*(void*)> DuplicateTableData{"DuplicateTableData"};
  Hook<void(void*)> FreeTableData{"FreeTableData"};
  Hook<void*(WindowPtr, short, EntryRef*)> GetFactorTableData{"GetFactorTableData"};
  Hook<short(WindowPtr, void*)> FactorTableDataBackground{"FactorTableDataBackground"};
  Hook<void(WindowPtr, void*)> DrawFactorTableData{"DrawFactorTableData"};
  Hook<void(WindowPtr, EventRecord*, void*)> ClickInTableData{"ClickInTableData"};
  Hook<void(WindowPtr, void*, short)> ChangeTableDataSet{"ChangeTableDataSet"};
  Hook<void(EntryRef*, HierRec*)> OpenTypedFactor{"OpenTypedFactor"};
  Hook<void(EntryRef*, char*)> WriteFileFactorAttributeToScript{"WriteFileFactorAttributeToScript"};
  Hook<EntryRef*(short)> CreateFactorObject{"CreateFactorObject"};
  Hook<short(EntryRef*, EntryRef*)> AddFactorToObject{"AddFactorToObject"};
  Hook<short(EntryRef*, EntryRef*)> ConnectFactorToTable{"ConnectFactorToTable"};
  Hook<void(EntryRef*, HierRec*)> OpenFactorList{"OpenFactorList"};
  Hook<void(EntryRef*, HierRec*)> OpenGridDialog{"OpenGridDialog"};
  Hook<WindowPtr(EntryRef*)> DoCriteriaDialog{"DoCriteriaDialog"};
  Hook<short(short)> ChangePaletteFactorType{"ChangePaletteFactorType"};
  Hook<void()> DoSubjectInfoDialog{"DoSubjectInfoDialog"};
};

extern BuilderWindowHooks builderWindowHooks;
