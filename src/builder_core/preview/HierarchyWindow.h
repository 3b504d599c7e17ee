// The hierarchy window (dialog 740): the path of the active builder editor
// from the experiment down to the object and its chosen sub-objects, shown
// in a floating window while an editor that uses it is active, and handed
// to the factor trials builder ('fLSF') so that preview runs follow it.
// Putting the window away moves it off the screen by the screen height.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "trials/factor/module/FactorState.h"

// Called after the user changed the path shown for `dial`.
using HierarchyChangeProc = void (*)(WindowPtr dial, HierRec* hrec);

constexpr short kHierarchyDialogID = 740;
constexpr short kFactorTableDialogID = 743;
// 'hpos' IDs of the stored window sizes.
constexpr short kHierarchyPosID = 128;
constexpr short kFactorTablePosID = 129;

// An editor that uses the window has opened / closed; the last close
// removes the window at once.
void SetUpHierarchy();
void CloseHierarchy();
// The editor `dial`, being activated, shows `ref`'s path `hrec` (the
// editor's own; it must outlive the installation).
void InstallHierarchy(EntryRef* ref, HierRec* hrec, WindowPtr dial, HierarchyChangeProc ChangeProc);
// The editor `dial` is deactivated: the window goes at the next idle turn
// unless another editor installs its path first.
void RemoveHierarchy(WindowPtr dial);
// The Windows menu's items 5 and 6 and the windows' close boxes: show or
// put away the window.
void ToggleHierarchyView();
void ToggleFactorTableView();

// Hands `hrec` to the trials builder for a while without touching the
// windows; the removal puts back what was installed before. Calls nest.
void TempInstallHier(EntryRef* ref, HierRec* hrec);
void RemoveTempHier();
// Moves the window off the screen until the next installation (while an
// attribute editor's dialog runs).
void TemporarilyHideHierarchy();
// A pop-up of `in_hrec`'s owners at `wind`'s title bar; the chosen owner's
// editor is opened.
void DoHierachicalSelection(WindowPtr wind, HierRec* in_hrec);

// The stored size of window `id` ('hpos' 128 or 129): true when stored.
bool GetHierarchyWindowSize(short id, short* width, short* height);
void PutHierarchyWindowSize(short id, short width, short height);

// The procedures the trials builder walks the installed path with.
EntryRef* HierGroup(EntryRef* ref, SInt16* found, VersionMarker** vm);
EntryRef* HierBlock(EntryRef* ref, SInt16 direction);
SInt16 HierTrial(EntryRef* ref, EntryRef** result);

// The table handed to the trials builder as the last preview run began.
const factor::StateFuncTable& LastPreviewTable();

// The hierarchy window, or null.
WindowPtr HierarchyWindow();
// The editor whose path is installed, or null.
WindowPtr HierarchyOwner();
// The installed path, or null.
HierRec* InstalledHierarchy();
// The window's rows: the path's, then one per factor.
short HierarchyRowCount();
