// Trial counts, timed blocks and the console's count mode and number.
#include "trials/factor/design/TrialCounts.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "platform/time/Clock.h"
#include "runtime/ShellHooks.h"
#include "runtime/experiment/ScriptCounts.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/design/BlockTree.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/factor/design/StimulusReuse.h"
#include "trials/tables/TableEngine.h"

namespace factor {

namespace {

// Works out how many trials the run will have and carries the console's number to and from the
// script. FactorCountTrials does the main work: it fixes the mode, brings the block counts up to
// date, takes the number from the caller or the script, folds the block tree into a total and
// corrects it for timed, rerun and skipped trials. Block totals are built with arithmetic that
// stops at the 32-bit limits, and the end result is held to a 16-bit count. Timed blocks are
// watched in ticks and add to the total for as long as they run.
constexpr SInt32 kTicksPerSecond = 60;

// Sums and products held within 32 bits rather than wrapped.
SInt32 Clamp32(SInt64 n) {
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<SInt32>(n);
}
SInt32 Add(SInt32 a, SInt32 b) { return Clamp32(SInt64{a} + b); }
// The product is formed in 64 bits and then clamped: 100000 times 100000 gives 2147483647, not a
// wrapped number.
SInt32 Mul(SInt32 a, SInt32 b) { return Clamp32(SInt64{a} * b); }

// The first attribute found of `formats`, each tried with the prefixes of
// the mode, prefix by prefix; `*which` gets the index of the format found.
EntryRef* FindPrefixed(EntryRef* entry, SInt16 practice, const char* const* formats, int count, int* which) {
  if (!entry) return nullptr;
  const char* prefixes[] = {"Practice", ""};
  // Practice mode tries every format with \"Practice\" before any bare name, so
  // \"PracticeBlockCount\" wins over \"FixedCycles\". Outside practice only the bare names are
  // tried.
  for (int p = practice ? 0 : 1; p < 2; ++p)
    for (int f = 0; f < count; ++f) {
      char name[64];
      std::snprintf(name, sizeof name, formats[f], prefixes[p]);
      if (EntryRef* attr = Attrib(entry, name)) {
        if (which) *which = f;
        return attr;
      }
    }
  return nullptr;
}

EntryRef* MakePrefixed(EntryRef* entry, SInt16 practice, const char* format) {
  char name[64];
  // Unlike the search, this does not fall back to the bare name, so a practice count is written to
  // an attribute of its own.
  std::snprintf(name, sizeof name, format, practice ? "Practice" : "");
  return LocateOrCreateAttrib(entry, name);
}

// The first token of `attr` as a count: 1 when missing, not a number or
// refused as out of range.
SInt16 CountToken(EntryRef* attr, VersionMarker** vm) {
  SInt16 n = 1;
  char name[kEntryNameBufferSize] = "";
  if (attr) GetEntryName(name, attr);
  // Set to 1 again on failure, so the answer does not depend on what the refused read left in `n`.
  if (!ReadScriptCount(name, Token(attr, 0, vm), &n)) n = 1;
  return n;
}

// The run's count held to what a trial number can reach; the warning is
// shown once for each new count beyond it.
SInt32 lastTooLarge = 0;

SInt16 HoldCount(SInt32 total) {
  if (total > kMaxTrialCount) {
    // With a total of 40000 the warning appears once and stays away while the total is still
    // 40000; a change to 50000 shows it again.
    if (total != lastTooLarge) {
      lastTooLarge = total;
      char text[128];
      std::snprintf(text, sizeof text,
                    FactorText(fs_COUNT_TOO_LARGE, "Trial count too large: %ld; 32767 trials will be used."),
                    static_cast<long>(total));
      MsgPrint(FactorHeader(), 2, text, ALLOW_OK | OK_DEFAULT, LogFP);
    }
    return static_cast<SInt16>(kMaxTrialCount);
  }
  // The total can fall below zero when more blocks are skipped than trials are counted; the run
  // then has 0 trials.
  return static_cast<SInt16>(total < 0 ? 0 : total);
}

SInt16 ScriptToCon(SInt16* count, VersionMarker** vm, SInt16 practice) {
  const SInt16 established = CheckBlockMode(vm, 0, 0);
  SInt16 scaleable = 1;
  EntryRef* attr = blockModeOn ? GetScaleAttrib(factorCountEntry, practice, 0)
                               : GetCountAttrib(factorCountEntry, practice, &scaleable, 0);
  const SInt16 result = FactReadScriptNumber(attr, count, vm);
  // CheckBlockMode reports whether it set up the block structure for this call. If so it is torn
  // down here, after the attribute has been read; a structure that was already there is left
  // alone.
  if (established) FreeCountAndPreCountStuff();
  return result;
}

void ConToScript(SInt16* count, SInt16 practice) {
  const SInt16 established = CheckBlockMode(nullptr, 0, 0);
  SInt16 scaleable = 1;
  EntryRef* attr = nullptr;
  if (factorCountEntry)
    attr = blockModeOn ? GetScaleAttrib(factorCountEntry, practice, 1)
                       : GetCountAttrib(factorCountEntry, practice, &scaleable, 1);
  if (attr) FactWriteScriptNumber(attr, *count);
  if (established) FreeCountAndPreCountStuff();
}

}  // namespace

// After this the next total beyond the limit warns again, even if it equals the last one warned
// about.
void ForgetCountWarning() { lastTooLarge = 0; }

EntryRef* GetCountAttrib(EntryRef* entry, SInt16 practice, SInt16* scaleable, SInt16 make) {
  static const char* const formats[] = {"%sFixedCycles", "%sTrialCount", "%sCycles", "%sBlockCount"};
  int which = 0;
  if (EntryRef* attr = FindPrefixed(entry, practice, formats, 4, &which)) {
    // The first two formats are fixed counts and the last two follow the multiplier. With a
    // multiplier of 2, \"TrialCount\" 5 stays 5 while \"Cycles\" 5 becomes 10.
    if (scaleable) *scaleable = which >= 2 ? 1 : 0;
    return attr;
  }
  if (scaleable) *scaleable = 1;
  return make && entry ? MakePrefixed(entry, practice, "%sCycles") : nullptr;
}

EntryRef* GetScaleAttrib(EntryRef* entry, SInt16 practice, SInt16 make) {
  static const char* const formats[] = {"%sScaleBlocks", "%sBlockMult"};
  if (EntryRef* attr = FindPrefixed(entry, practice, formats, 2, nullptr)) return attr;
  return make && entry ? MakePrefixed(entry, practice, "%sScaleBlocks") : nullptr;
}

EntryRef* GetBlockDurAttrib(EntryRef* entry, SInt16 practice) {
  static const char* const formats[] = {"%sBlockDuration"};
  return FindPrefixed(entry, practice, formats, 1, nullptr);
}

EntryRef* GetCountTypeAttrib(EntryRef* entry, SInt16 practice) {
  static const char* const formats[] = {"%sUseTableCount"};
  return FindPrefixed(entry, practice, formats, 1, nullptr);
}

void ReadBlockCycles(BlockDef* def, VersionMarker** vm) {
  // Without markers from the caller the reads are recorded in the block itself, where
  // UpdateBlockCounts later checks whether they are out of date.
  VersionMarker** markers = vm ? vm : &def->countVm;
  if (EntryRef* timed = GetBlockDurAttrib(def->entry, factExpMode)) {
    SInt32 seconds = 0;
    if (!ReadLong(Token(timed, 0, markers), &seconds)) seconds = 0;
    // The script gives seconds and the block is timed in ticks: 30 seconds become 1800.
    def->duration = Mul(seconds, kTicksPerSecond);
    def->useMult = 0;
    // A timed block starts as a single trial that no multiplier scales, and CheckDurationBlocks
    // extends it while time remains. A duration of 0 gives no trials.
    def->trialCount = def->duration ? 1 : 0;
    RecordRead(markers, timed, def->entry);
    return;
  }
  // Marks the block as untimed, which is different from a timed block of length 0.
  def->duration = -1;
  EntryRef* attr = GetCountAttrib(def->entry, factExpMode, &def->useMult, 0);
  def->trialCount = CountToken(attr, markers);
  RecordRead(markers, attr, def->entry);
  // Only a block without sub-blocks, in the new factor style, can take its count from its tables.
  // It does so unless \"UseTableCount\" is present and false.
  if (!newFactorStyle || def->subBlocks) {
    def->byTable = 0;
  } else {
    EntryRef* countType = GetCountTypeAttrib(def->entry, factExpMode);
    const char* token = Token(countType, 0, markers);
    def->byTable = token && IsFalseToken(token) ? 0 : 1;
    RecordRead(markers, countType, def->entry);
  }
}

void ReadBlockMultipliers(EntryRef* entry, VersionMarker** vm, SInt16* multiplier) {
  EntryRef* attr = GetScaleAttrib(entry, factExpMode, 0);
  *multiplier = CountToken(attr, vm);
  RecordRead(vm, attr, entry);
}

void UpdateBlockCounts(BlockDef* defs, SInt16 count) {
  if (!defs) return;
  for (SInt16 i = 0; i < count; ++i) {
    BlockDef* def = &defs[i];
    if (def->countVm && !SameVersions(def->countVm)) {
      // The old markers go first because both reads below gather fresh ones into the same field.
      ReleaseVersionMarkers(&def->countVm);
      ReadBlockCycles(def, nullptr);
      ReadBlockMultipliers(def->entry, &def->countVm, &def->blockMult);
    }
    // Sub-blocks are visited even when their parent is unchanged, since each block has markers of
    // its own.
    UpdateBlockCounts(def->subBlocks, def->subBlockCount);
  }
}

SInt32 FindMaxRemainBlockTrial(BlockDef* def, SInt32 multiplier) {
  // The engine takes a 16-bit multiplier, so a larger one is cut to the limit rather than wrapped.
  const SInt16 m = static_cast<SInt16>(multiplier > kMaxTrialCount ? kMaxTrialCount : multiplier);
  SInt32 t = GetMaxRemainTrialCount(def->fact, def->fCount, m);
  if (t < 0) t = 0;
  SInt32 s = 0;
  for (SInt16 i = 0; i < def->cCount; ++i) {
    const ConditionRec& c = def->conditions[i];
    // A condition without factors has its repeats less those already used: a multiplier of 5 with
    // 2 used leaves 3.
    s = Add(s, c.fact ? GetMaxRemainTrialCount(c.fact, c.fCount, m) : multiplier - c.usedOnce);
  }
  // The block's own factors and the sum over its conditions are two separate needs, and the larger
  // decides: 4 against conditions of 3 and 3 gives 6.
  return t > s ? t : s;
}

SInt32 FigureBlockCount(BlockDef* defs, SInt16 count, SInt32 multiplier) {
  // No sub-blocks answers 1, so a block at the bottom of the tree is multiplied by one and keeps
  // its own count.
  if (!defs) return 1;
  SInt32 total = 0;
  for (SInt16 i = 0; i < count; ++i) {
    BlockDef* def = &defs[i];
    const SInt32 b = def->useMult ? Mul(def->trialCount, multiplier) : def->trialCount;
    if (def->byTable) {
      SInt32 c = FindMaxRemainBlockTrial(def, b);
      // Nothing remaining before any trial has run means the tables set no count, so the block's
      // own count is used. Once trials have run, 0 simply means finished. With 7 left and 5 run,
      // the block adds 12.
      if (c == 0 && def->trialsRunSoFar == 0) c = b;
      total = Add(total, Add(c, def->trialsRunSoFar));
    } else {
      // The block's count multiplies what its sub-blocks need: 2 cycles at a multiplier of 3 make
      // 6, and sub-blocks totalling 4 trials make 24.
      total = Add(total, Mul(b, FigureBlockCount(def->subBlocks, def->subBlockCount, def->blockMult)));
    }
  }
  return total;
}

void StartDurationBlock(BlockDef* def) {
  def->startBlockTime = static_cast<SInt32>(TickCount());
  def->continueBlock = 0;
  if (!durationBlocks) durationBlocks = InitZYMList(sizeof(BlockDef*), structure, 4);
  // The list stores the pointer, and CheckDurationBlocks reads through it, so a block must be
  // taken out with RemoveDurationBlock before it is freed or moved.
  if (durationBlocks) AddToZYMList(durationBlocks, &def, 0);
}

void RemoveDurationBlock(BlockDef* def) {
  if (!durationBlocks) return;
  for (SInt16 i = 0; i < durationBlocks->count; ++i)
    if (*static_cast<BlockDef**>(GetFromList(durationBlocks, i)) == def) {
      RemoveListItem(durationBlocks, i);
      return;
    }
}

void CheckDurationBlocks() {
  if (!durationBlocks) return;
  const SInt32 now = static_cast<SInt32>(TickCount());
  bool any = false;
  for (SInt16 i = 0; i < durationBlocks->count; ++i) {
    BlockDef* def = *static_cast<BlockDef**>(GetFromList(durationBlocks, i));
    // A block of 1800 ticks started at tick 1000 still has time at 2000, but not at 2800.
    if (now - def->startBlockTime < def->duration) {
      def->continueBlock = 1;
      any = true;
    }
  }
  // One extra trial is added per call, however many blocks still have time, since nested timed
  // blocks share the same next trial.
  if (any) duration_extras++;
}

SInt16 FactorCountTrials(SInt16* count, SInt16 practice, VersionMarker** vm) {
  // Set first because the block reads choose between practice and plain attribute names by it.
  factExpMode = practice;
  BlockDef* temporary = nullptr;
  if (factorBlockStruct) {
    if (blockModeOn) UpdateBlockCounts(blockList, blockListCount);
  } else {
    // Without a block structure one is made for this count only; it is freed below, once nothing
    // more is read from `blockList`.
    temporary = FactGetFromForTrials(newFactorStyle ? 1 : 0, vm);
  }

  SInt16 n = 0;
  if (count) {
    n = *count;
  } else {
    // The shell's default stands only if the script has no count attribute, as
    // FactReadScriptNumber then leaves `n` untouched.
    n = shellHooks.GetDefTrials(practice);
    if (practice)
      FactDoScriptToConPr(&n, vm);
    else
      FactDoScriptToConRun(&n, vm);
  }

  SInt32 total = n;
  if (blockModeOn) {
    blockMultiplier = n;
    SInt16 scaleable = 1;
    // In block mode `n` is the block scale, so the experiment's own count is read separately and
    // multiplies the whole tree: 24 trials with a count of 2 make 48.
    const SInt16 k = CountToken(GetCountAttrib(factorCountEntry, practice, &scaleable, 0), vm);
    total = Mul(FigureBlockCount(blockList, blockListCount, n), k);
  } else if (globalUseFactorCount && blockList) {
    BlockDef* def = blockList;
    def->trialCount = n;
    total = FindMaxRemainBlockTrial(def, n);
    if (total == 0 && def->trialsRunSoFar == 0) total = n;
    total = Add(total, def->trialsRunSoFar);
  }

  if (temporary) FactFreeBlockMode(temporary);
  // Has to run before the sum below, as it may raise `duration_extras`.
  CheckDurationBlocks();
  // For example, 40 counted trials with 1 duration extra, 2 reruns and 3 skipped give 40.
  total = Add(Add(Add(duration_extras, total), rerun_extras), -SInt32{skipped_block_count});
  factTrialCount = HoldCount(total);
  return factTrialCount;
}

SInt16 FactDoGetConsoleDef(char* info, char* mode, VersionMarker** vm) {
  CheckFactorOptimize(vm);
  switch (factor_optimize) {
    case 0:
      std::strcpy(info, FactorText(fs_OPTIMIZE_NONE, "Optimization: None"));
      break;
    case 1:
      std::strcpy(info, FactorText(fs_OPTIMIZE_STANDARD, "Optimization: Standard"));
      break;
    default:
      std::strcpy(info, FactorText(fs_OPTIMIZE_CONSTANTS, "Optimization: Constants"));
      break;
  }
  // The mode flags are looked at only after this call, so the text shown matches the mode just
  // checked.
  const SInt16 result = CheckBlockMode(vm, 0, 1);
  if (blockModeOn)
    std::strcpy(mode, FactorText(fs_MODE_BLOCK, "Mode: Block (set block scale)"));
  else if (globalUseFactorCount)
    std::strcpy(mode, FactorText(fs_MODE_TABLE, "Mode: Table (set table repeat)"));
  else
    std::strcpy(mode, FactorText(fs_MODE_DIRECT, "Mode: Direct (set trial counts)"));
  return result;
}

SInt16 FactDoScriptToConRun(SInt16* count, VersionMarker** vm) { return ScriptToCon(count, vm, 0); }
SInt16 FactDoScriptToConPr(SInt16* count, VersionMarker** vm) { return ScriptToCon(count, vm, 1); }
void FactDoConToScriptRun(SInt16* count) { ConToScript(count, 0); }
void FactDoConToScriptPr(SInt16* count) { ConToScript(count, 1); }

SInt16 FactReadScriptNumber(EntryRef* attribute, SInt16* count, VersionMarker** vm) {
  // Answers 0 without touching `*count`, so a default the caller put there survives.
  if (!attribute) return 0;
  const char* token = Token(attribute, 0, vm);
  // An attribute with no value is recorded as read too, and its count then comes out as 1.
  if (!token) RecordRead(vm, attribute, nullptr);
  SInt16 n = 1;
  char name[kEntryNameBufferSize] = "";
  GetEntryName(name, attribute);
  if (!ReadScriptCount(name, token, &n)) n = 1;
  *count = n;
  return 1;
}

SInt16 FactWriteScriptNumber(EntryRef* attribute, SInt16 count) {
  if (!attribute) return 0;
  char text[16];
  std::snprintf(text, sizeof text, "%hd", count);
  SetOrAddATok(attribute, 0, text);
  return 1;
}

}  // namespace factor
