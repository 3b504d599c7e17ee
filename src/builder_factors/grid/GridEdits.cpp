// Minimal forms of the grid's edits (see the header).
#include "builder_factors/grid/GridEdits.h"

void AddGridFactor(WindowPtr, short) {}
void AddFactorLevel(WindowPtr) {}
void DeleteGridFactor(WindowPtr) {}
void DeleteSelectedLevels(WindowPtr) {}
void DeleteCurrentSet(WindowPtr) {}
short GetNewSetName(EntryRef*, char*) { return 0; }
void RenameSelectedFactor(WindowPtr, GridItem*, GridData*) {}
void RenameSelectedLevel(GridRec*, short) {}
void RearrangeFactorOrder(WindowPtr, GridRec*, short, short) {}
