// Loading and saving the options record (see the header).
#include "shell/startup/Options.h"

#include <cstring>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"

namespace {

// The 16-bit fields at their stored offsets; `historicalNUseless` (4) and
// `defFileName` (14) are handled apart.
#define OPTION_FIELD(f) {offsetof(OptionRecord, f), &OptionRecord::f}
// Pairs a field's place in the stored bytes with its member, so that reading and writing walk the
// same table and cannot disagree about a field.
struct ShortField {
  size_t offset;
  short OptionRecord::*member;
};
constexpr ShortField kShortFields[] = {
    OPTION_FIELD(autoSave), OPTION_FIELD(interactiveEdit), OPTION_FIELD(safetyLevel),
    OPTION_FIELD(interactiveScroll), OPTION_FIELD(imsFileFormat), OPTION_FIELD(wrapAround),
    OPTION_FIELD(extraClick), OPTION_FIELD(trialCountOverride), OPTION_FIELD(openNewPage),
    OPTION_FIELD(saveExpInfo), OPTION_FIELD(useIMSVolumeRef), OPTION_FIELD(shortMenusOn),
    OPTION_FIELD(backgroundTimebar), OPTION_FIELD(extraOptionE), OPTION_FIELD(caseSensitiveSearch),
    OPTION_FIELD(matchWordSearch), OPTION_FIELD(switchToEditor), OPTION_FIELD(autoTab),
    OPTION_FIELD(typeSuspendTime), OPTION_FIELD(builderOn), OPTION_FIELD(defPathNames),
    OPTION_FIELD(rememWindows), OPTION_FIELD(sortAlphab), OPTION_FIELD(askObjName),
    OPTION_FIELD(extraOption1), OPTION_FIELD(teWrapDefault), OPTION_FIELD(showTrialCount),
    OPTION_FIELD(tempTimeStep), OPTION_FIELD(showFactors), OPTION_FIELD(displayVert),
    OPTION_FIELD(designModeOn), OPTION_FIELD(fixedTrashCan), OPTION_FIELD(paletteOpen),
    OPTION_FIELD(paletteMagnet), OPTION_FIELD(eventsDisplayed), OPTION_FIELD(usePalette),
    OPTION_FIELD(hierarchyOpen), OPTION_FIELD(nameChangePause), OPTION_FIELD(switchToConnect),
    OPTION_FIELD(factorTableOpen), OPTION_FIELD(blockStyleIcons), OPTION_FIELD(helpSearchText),
    OPTION_FIELD(tableChooserOpen), OPTION_FIELD(noQuickChange), OPTION_FIELD(standardEditorKeys),
    OPTION_FIELD(extraOption_k), OPTION_FIELD(extraOption_l), OPTION_FIELD(extraOption_m),
};
#undef OPTION_FIELD
// Proves the table complete: 48 short fields take 96 bytes, and with the 4 of `historicalNUseless`
// and the 32 of `defFileName` that makes 132. A field added to the record but not to the table
// stops the build.
static_assert(std::size(kShortFields) * 2 + 4 + 32 == kOptionRecordSize);
// Stored offsets are taken from the struct's own layout, so moving a member would change the file
// format. These checks pin fields along the record to catch that.
static_assert(offsetof(OptionRecord, historicalNUseless) == 4);
static_assert(offsetof(OptionRecord, safetyLevel) == 8);
static_assert(offsetof(OptionRecord, defFileName) == 14);
static_assert(offsetof(OptionRecord, wrapAround) == 46);
static_assert(offsetof(OptionRecord, typeSuspendTime) == 72);
static_assert(offsetof(OptionRecord, defPathNames) == 76);
static_assert(offsetof(OptionRecord, tempTimeStep) == 90);
static_assert(offsetof(OptionRecord, extraOption_m) == 130);

// The default record, or null after its fatal error was shown.
Handle DefaultOptions(bool missingIsFatal) {
  // `missingIsFatal` governs only a missing record; one that is too small is fatal either way. The
  // handle is the resource itself, so callers copy from it and leave it unchanged.
  Str255 name;
  c2pstrcpy(name, kBuiltInDefaultOptions);
  Handle def = GetNamedResource(kOptionsType, name);
  if (!def) {
    if (missingIsFatal) FatalError(GlobalString(sc_FILE_ERROR), "Unable to locate default options.");
    return nullptr;
  }
  if (GetHandleSize(def) < kOptionRecordSize) {
    FatalError(GlobalString(sc_PROGRAM_ERROR), "Built-in default options too small.");
    return nullptr;
  }
  return def;
}

}  // namespace

void OptionsFromBytes(const unsigned char* bytes, OptionRecord* rec) {
  // The high byte comes first: 0x01 0x2C reads as 300, and 0xFF 0xFF as -1 after the cast to
  // `short`.
  for (const ShortField& f : kShortFields)
    rec->*f.member = static_cast<short>((bytes[f.offset] << 8) | bytes[f.offset + 1]);
  // The top byte is made unsigned before the shift, because a value of 0x80 or more moved up 24
  // bits would not fit a signed int.
  rec->historicalNUseless = static_cast<SInt32>((static_cast<UInt32>(bytes[4]) << 24) | (bytes[5] << 16) |
                                                (bytes[6] << 8) | bytes[7]);
  std::memcpy(rec->defFileName, bytes + 14, sizeof rec->defFileName);
}

void OptionsToBytes(const OptionRecord& rec, unsigned char* bytes) {
  for (const ShortField& f : kShortFields) {
    // Going through the unsigned type keeps the bit pattern of negative values, so
    // `OptionsFromBytes` gets the same number back.
    const auto v = static_cast<UInt16>(rec.*f.member);
    bytes[f.offset] = static_cast<unsigned char>(v >> 8);
    bytes[f.offset + 1] = static_cast<unsigned char>(v);
  }
  const auto h = static_cast<UInt32>(rec.historicalNUseless);
  // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  std::memcpy(bytes + 14, rec.defFileName, sizeof rec.defFileName);
}

short GetOptions(short resFile, short resID) {
  ResFileScope files(resFile);
  // `Get1Resource` looks in the current resource file only, so a record with the same ID elsewhere
  // in the chain is not taken for this file's.
  Handle rec = Get1Resource(kOptionsType, resID);
  if (rec) {
    // Read before the resize, as it marks where the record's own data ends. A 120-byte record
    // keeps those bytes and takes bytes 120 to 131 from the defaults; a longer one is cut to 132.
    const Size old = GetHandleSize(rec);
    if (old != kOptionRecordSize) {
      SetHandleSize(rec, kOptionRecordSize);
      if (old < kOptionRecordSize) {
        // Missing defaults are not fatal here, because the fields the record already had remain
        // usable.
        if (Handle def = DefaultOptions(false)) {
          std::memcpy(*rec + old, *def + old, static_cast<size_t>(kOptionRecordSize - old));
        } else {
          // Without defaults the fields added since the record was written
          // start cleared rather than holding whatever the resize left.
          SysBeep(0);
          std::memset(*rec + old, 0, static_cast<size_t>(kOptionRecordSize - old));
        }
      }
      // `WriteResource` writes only a resource marked as changed, so the mark has to come first.
      ChangedResource(rec);
      WriteResource(rec);
    }
  } else {
    Handle def = DefaultOptions(true);
    if (!def) return 0;
    rec = NewHandle(kOptionRecordSize);
    std::memcpy(*rec, *def, kOptionRecordSize);
    Str255 name;
    c2pstrcpy(name, "Options");
    // Adding the handle passes it to the resource file and marks it changed, so the write below
    // needs no `ChangedResource`.
    AddResource(rec, kOptionsType, resID, name);
    WriteResource(rec);
  }
  OptionsFromBytes(reinterpret_cast<const unsigned char*>(*rec), &options);
  // These corrections touch only `options` in memory. The record was written above, so it keeps
  // the old values until the options are saved.
  if (options.defPathNames > PATH_QOR) options.defPathNames = PATH_SP;
  if (options.tempTimeStep == 0) options.tempTimeStep = 1;
  return 1;
}

short SaveOptionsInResFile(short rf, short resID) {
  Handle rec = nullptr;
  {
    ResFileScope files(rf);
    // The scope covers only the search. The later write goes to the file the resource came from,
    // whichever file is current.
    rec = GetAResource(kOptionsType, resID);
  }
  if (!rec) {
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, ConstantString(ZYM_SHELL_MESSAGES, __sgm_onats, "No options record."),
             18, LogFP);
    return 0;
  }
  if (GetHandleSize(rec) != kOptionRecordSize) SetHandleSize(rec, kOptionRecordSize);
  OptionsToBytes(options, reinterpret_cast<unsigned char*>(*rec));
  ChangedResource(rec);
  WriteResource(rec);
  // `ResError` answers for the latest Resource Manager call, here the write, so nothing may come
  // between the two.
  return ResError() == noErr ? 1 : 0;
}

short SaveOptions(short resID) { return SaveOptionsInResFile(HomeResource, resID); }

short AnimateStartup() { return 0; }

void SetAnimateStartup(short anim) {
  // A negative reference means there is no settings file to write to, and the flag is dropped
  // silently.
  if (SettingsResource < 0) return;
  ResFileScope files(SettingsResource);
  Handle rec = GetResource(kAnimateType, 0);
  if (!rec) {
    rec = NewHandleClear(2);
    Str255 name;
    c2pstrcpy(name, GlobalString(sc_EMPTY_STRING));
    AddResource(rec, kAnimateType, 0, name);
  }
  // An existing record may be shorter than the two bytes stored next, high byte first, so it is
  // widened beforehand.
  if (GetHandleSize(rec) < 2) SetHandleSize(rec, 2);
  (*rec)[0] = static_cast<char>(static_cast<UInt16>(anim) >> 8);
  (*rec)[1] = static_cast<char>(anim);
  ChangedResource(rec);
  WriteResource(rec);
  // Comes after the write, since releasing gives up the handle and the data in it.
  ReleaseResource(rec);
}
