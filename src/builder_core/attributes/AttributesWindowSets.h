// The attributes window's sets: the set-list resources ('STR#' by name,
// pairs of menu text and designator), the set numbers they stand for, and
// the program's list of set-type descriptors.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"

// Set numbers other than descriptor indices.
enum : short { kSetDivider = -2, kSetOwnAttributes = -1, kFirstPrefixSet = -3 };

// Fills the sets menu from `setList`; 1, or 0 (reported, no sets) when the
// resource is missing.
short SetUpSetsList(SetListRecord* srec, const char* setList);
void DisposeSetRecord(SetListRecord* srec);
// The number of item `item` (1-based), kSetOwnAttributes when none.
short SetNumber(const SetListRecord* srec, short item);
// The descriptor of set number `n` (0 or more), null when there is none.
TypeDesc* SetTypeDesc(short n);
// The custom prefix of set number `n` (-3 or below); "" for the others.
const char* SetPrefix(short n);
