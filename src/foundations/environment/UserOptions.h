// The user's options. The shell reads them from the settings file at
// start-up and writes them back (shell/startup/Options.h); every subsystem
// reads them.
#pragma once

#include "platform/base/Types.h"

// How relative file names are resolved (`options.defPathNames`).
enum : short {
  PATH_FULL = 0,  // full paths only
  PATH_SP = 1,    // the script's folder, then the project's
  PATH_PS = 2,    // the project's folder
  PATH_QOR = 3,   // the application's folder
};

// The options as stored in 'OPTN' (132 bytes, big-endian). Every field sits
// at its stored offset, so the record and the stored bytes match field for
// field.
struct OptionRecord {
  short autoSave = 0;            // 1 idle save, 2 save at close and run; -1, -2 off, keeping the mode
  short interactiveEdit = 0;     // the current script's window is live
  SInt32 historicalNUseless = 0;
  short safetyLevel = 3;         // 0 to 3; messages below it are only logged
  short interactiveScroll = 0;
  short imsFileFormat = 0;       // 1 or 2
  char defFileName[32] = {};     // at most 31 characters
  short wrapAround = 0;
  short extraClick = 0;          // a click that brings a back window forward is delivered too
  short trialCountOverride = 0;
  short openNewPage = 0;
  short saveExpInfo = 0;         // a compiled experiment file keeps its own experiment information
  short useIMSVolumeRef = 0;     // a compiled file's names resolve on its own volume
  short shortMenusOn = 0;
  short backgroundTimebar = 0;   // progress displays may run behind; off: memory check after every compile
  short extraOptionE = 0;
  short caseSensitiveSearch = 0;
  short matchWordSearch = 0;
  short switchToEditor = 0;
  short autoTab = 0;
  short typeSuspendTime = 0;     // seconds of typing pause for the loop's idle work
  short builderOn = 0;
  short defPathNames = PATH_FULL;
  short rememWindows = 0;        // nonzero: dialog and window places are remembered
  short sortAlphab = 0;
  short askObjName = 0;
  short extraOption1 = 0;
  short teWrapDefault = 0;
  short showTrialCount = 0;      // progress texts show the trial count
  short tempTimeStep = 0;        // 0 is read as 1
  short showFactors = 0;
  short displayVert = 0;
  short designModeOn = 0;
  short fixedTrashCan = 0;
  short paletteOpen = 0;
  short paletteMagnet = 0;
  short eventsDisplayed = 0;
  short usePalette = 0;
  short hierarchyOpen = 0;
  short nameChangePause = 0;
  short switchToConnect = 0;
  short factorTableOpen = 0;
  short blockStyleIcons = 0;
  short helpSearchText = 0;
  short tableChooserOpen = 0;
  short noQuickChange = 0;
  short standardEditorKeys = 0;
  short extraOption_k = 0;
  short extraOption_l = 0;
  short extraOption_m = 0;
};
constexpr SInt32 kOptionRecordSize = 132;
static_assert(sizeof(OptionRecord) == kOptionRecordSize);

extern OptionRecord options;
