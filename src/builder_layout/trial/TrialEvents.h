// Every write the builder makes for a trial type's events: adding, importing,
// pasting, deleting and copying events, their positions, onsets and
// durations, the resolution of onset links and the trial's end time, and
// the commit of a typed trial-type name.
#pragma once

#include <string>

#include "builder_layout/trial/TrialWindow.h"

void InitEventType(EntryRef* ref, SInt32 type);
short CheckEventAlreadyHere(EntryRef* trial, EntryRef* event, HierRec* hrec);
// `create` 1 or 2 a new event, 0 an existing one chosen, -n the n-th
// event of the clipboard and those after it.
void AddEventToTrial(WindowPtr wind, short create, Point* position, short defType);
short LinkEventToTrial(EntryRef* event, EntryRef* trial, short h, short v, short usePos);
// The name of the position attribute an event keeps for the trial `name`.
std::string MakePosName(const char* name);
void GetEventPos(const char* attrib, EntryRef* event, Point* pt, short* inited, VersionMarker** vm);
void ReadTempEventInfo(TrialWindow* temp, short i, short freeOld);
void UpdatePositionInEntry(TrialWindow* temp, short which);
void UpdateStartInEntry(TrialWindow* temp, short which, short markUpdated);
void UpdateDurationInEntry(TrialWindow* temp, short which, short markUpdated);
void SetAllLinkReferences(TrialWindow* temp);
void FigureTrialEndTime(TrialWindow* temp);
int LocateRefByName(TrialWindow* temp, const char* name);
short SameStartTime(TrialWindow* temp, short a, short b);
short SameDurations(TrialWindow* temp, short a, short b);
void AdjustConnectedDurations(TrialWindow* temp, short a);
void DoPaletteSelectedEvent(DialogPtr dial);
void DeleteSelectedEvents(DialogPtr dial);
void CopySelectedEvents(DialogPtr dial);
void ReallyAndTrulyPerfromTrialNameChanged(DialogPtr dial, char* newName);
