// The options record's stored form and its loading and saving: 'OPTN' 0 of
// the home resource file holds the current options, 'OPTN' 128 the defaults
// for new projects, and the application's "Built-in Default Options" the
// values for a missing record and for the fields a short record lacks.
// Also the start-up animation flag ('anim' 0 of the settings file).
#pragma once

#include "platform/base/Types.h"
#include "shell/startup/ShellGlobals.h"

// Values of `options.safetyLevel`: how many warnings are shown.
enum : short { WARNINGS_FEW = 0, WARNINGS_SOME = 1, WARNINGS_MOST = 2, WARNINGS_ALL = 3 };

constexpr ResType kOptionsType = 'OPTN';
constexpr ResType kAnimateType = 'anim';
constexpr const char* kBuiltInDefaultOptions = "Built-in Default Options";

// The record from and into its 132 stored bytes (big-endian, field by field).
void OptionsFromBytes(const unsigned char* bytes, OptionRecord* rec);
void OptionsToBytes(const OptionRecord& rec, unsigned char* bytes);

// Loads `options` from 'OPTN' `resID` of `resFile` alone, creating the record
// from the built-in defaults when missing and completing a short one; a
// `defPathNames` above 3 reads as 1 and a `tempTimeStep` of 0 as 1. Answers
// 1; 0 only when a fatal error about the defaults was taken over and
// `options` could not be loaded.
short GetOptions(short resFile, short resID);
// Writes `options` into 'OPTN' `resID` found from `rf` down the resource
// chain: 1 written, 0 not (reported).
short SaveOptionsInResFile(short rf, short resID);
// SaveOptionsInResFile(HomeResource, resID).
short SaveOptions(short resID);

// Whether the start-up is animated: never.
short AnimateStartup();
// Keeps `anim` as 'anim' 0 of the settings file.
void SetAnimateStartup(short anim);
