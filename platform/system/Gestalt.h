// System capability queries, answered from a table that describes this
// platform layer: a modern system version, no temporary memory, the
// extended timer, colour drawing, the movie service, no AppleTalk driver.
#pragma once

#include "platform/base/Types.h"

enum : OSErr {
  gestaltUndefSelectorErr = -5551,
  gestaltDupSelectorErr = -5552,
};

// Selectors the table answers.
enum : OSType {
  gestaltSystemVersion = 'sysv',
  gestaltOSAttr = 'os  ',
  gestaltTimeMgrVersion = 'tmgr',
  gestaltQuickdrawVersion = 'qd  ',
  gestaltQuickdrawFeatures = 'qdrw',
  gestaltMachineType = 'mach',
  gestaltKeyboardType = 'kbd ',
  gestaltFPUType = 'fpu ',
  gestaltAppleTalkVersion = 'atlk',  // the network driver's version; 0: none
  gestaltSoundAttr = 'snd ',
  gestaltFindFolderAttr = 'fold',
  gestaltQuickTime = 'qtim',  // the movie service's version, major in the top byte
};

// Answers the value of `selector`; gestaltUndefSelectorErr (and a response
// of 0) for a selector the table lacks.
OSErr Gestalt(OSType selector, SInt32* response);

// Adds a selector, or changes one; tests use them to describe another
// system and restore the table with gestalt_test::ResetGestaltTable.
OSErr NewGestaltValue(OSType selector, SInt32 newValue);  // gestaltDupSelectorErr when present
OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue);  // undefined selector: error
OSErr SetGestaltValue(OSType selector, SInt32 newValue);  // adds or replaces
OSErr DeleteGestaltValue(OSType selector);

namespace gestalt_test {
void ResetGestaltTable();
}
