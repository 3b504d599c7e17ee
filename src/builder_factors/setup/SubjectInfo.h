// The subject information window of an experiment: the attributes window's
// record ('_sub', dialog "SubjectInfo") with procedures of its own for
// adding, deleting, re-asking and re-running items, its events, idle pass,
// activation and closing. The rows and marks are SubjectInfoList's.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"

constexpr SInt32 kSubInfoWindowCode = '_sub';
constexpr short kSubInfoIcon = 176;

// Opens the window of the current experiment; nothing without one.
void DoSubjectInfoDialog();
void OpenSubjectInfoWindow(EntryRef* ref);
// One window per experiment entry: the open one is brought forward.
WindowPtr MakeSubInfoDialog(EntryRef* ref, short icon, EntryRef* attribList);

// The record's procedures.
void AddNewSubInfoEntry(AttribWindow* wind, short how);
void DeleteSubInfoExtras(AttribWindow* wind, short which);
// 0 without a selected row or for "Name", "Subject Num" and "Run Num".
short SB_CheckDelEnabled(AttribWindow* wind);
void UpdateSubInfoStuff(AttribWindow* wind, HierRec* hrec);
void DoSetUpDCOD(AttribWindow* wind, short which, short trackClick);

// Items 32 and 33 for the selected rows.
void RepromptAttribInList(AttribWindow* wind);
void ReconfigureAttribInList(AttribWindow* wind);
// Title "<experiment> Subject Info"; unless `first` the Windows menu follows.
void SB_UpdateWindowName(WindowPtr wind, short first, short textToo);

short SubInfoEvent(WindowPtr wind, EventRecord* event);
void ActivateSubInfo(WindowPtr wind, short on);
void SubInfoBackground(WindowPtr wind);
short CloseSubInfoWindow(WindowPtr wind);
