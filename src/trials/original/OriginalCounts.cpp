// What the Original builder reads of the experiment entry (see the header).
#include "trials/original/OriginalCounts.h"

#include <cstdio>
#include <cstring>

#include "runtime/ShellHooks.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/ScriptCounts.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/original/OriginalStrings.h"

namespace original {

using factor::Attrib;
using factor::IsFalseToken;
using factor::ReadShort;
using factor::RecordRead;
using factor::Token;

namespace {

// The truth of the attribute's first token; a missing attribute or token
// is false.
bool Truth(EntryRef* entry, const char* name, VersionMarker** vm) {
  // When the attribute is missing, the entry is recorded in its place, so the failed lookup is
  // noted in `vm` too.
  EntryRef* attr = Attrib(entry, name);
  if (!attr) {
    RecordRead(vm, nullptr, entry);
    return false;
  }
  const char* token = Token(attr, 0, vm);
  return token && !IsFalseToken(token);
}

// The count attributes in the order they are tried.
SInt16 CountNames(SInt16 practice, const char** names) {
  // Practice names come before the run names, which serve as the fallback, and the block names of
  // each group come first when block mode is on. A run outside block mode tries just "TrialCount",
  // "Cycles" and "FixedCycles".
  static const char* const kBlockRun[] = {"BlockMult", "ScaleBlocks"};
  static const char* const kRun[] = {"TrialCount", "Cycles", "FixedCycles"};
  static const char* const kBlockPractice[] = {"PracticeBlockMult", "PracticeScaleBlocks"};
  static const char* const kPractice[] = {"PracticeTrialCount", "PracticeCycles", "PracticeFixedCycles"};
  SInt16 n = 0;
  auto add = [&](const char* const* from, int count) {
    for (int i = 0; i < count; ++i) names[n++] = from[i];
  };
  if (practice) {
    if (blockModeOn) add(kBlockPractice, 2);
    add(kPractice, 3);
  }
  if (blockModeOn) add(kBlockRun, 2);
  add(kRun, 3);
  return n;
}
// Practice in block mode gives the longest list: 2 + 3 + 2 + 3 = 10 names. `CountNames` does not
// check the array's size, so a name added there needs a higher value here.
constexpr int kMostCountNames = 10;

SInt16 ScriptToCon(SInt16* count, VersionMarker** vm, SInt16 practice) {
  // `CountNames` reads `blockModeOn`, so the switch is brought up to date first.
  CheckBlockMode(vm);
  EntryRef* exp = ExperimentEntry();
  const char* names[kMostCountNames];
  const SInt16 n = CountNames(practice, names);
  for (SInt16 i = 0; i < n; ++i) {
    EntryRef* attr = Attrib(exp, names[i]);
    if (!attr) {
      RecordRead(vm, nullptr, exp);
      continue;
    }
    const char* token = Token(attr, 0, vm);
    // An attribute without a token is passed over like a missing one, and the next name is tried.
    if (!token) {
      RecordRead(vm, attr, nullptr);
      continue;
    }
    SInt16 value = 1;
    // A count that can't be read becomes 1 and still ends the search as found; later names are not
    // tried.
    if (!ReadScriptCount(names[i], token, &value)) value = 1;
    if (count) *count = value;
    return 1;
  }
  // `*count` is untouched when nothing is found. `OriginalCountTrials` relies on this to keep the
  // default it put there.
  return 0;
}

// Writes into the first attribute that exists, in the order of `CountNames`, and creates none. A
// practice count therefore lands in "TrialCount" when that is the first name present. A null
// `count` writes 0.
SInt16 ConToScript(SInt16* count, SInt16 practice) {
  CheckBlockMode(nullptr);
  EntryRef* exp = ExperimentEntry();
  const char* names[kMostCountNames];
  const SInt16 n = CountNames(practice, names);
  for (SInt16 i = 0; i < n; ++i) {
    EntryRef* attr = Attrib(exp, names[i]);
    if (!attr) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%hd", count ? *count : SInt16{0});
    SetOrAddATok(attr, 0, text);
    return 1;
  }
  return 0;
}

// The count attribute of a block: the prefixed "TrialCount", the prefixed
// "BlockCount", then the plain names when there is a prefix.
EntryRef* BlockCountAttrib(EntryRef* block, SInt16* blocked, VersionMarker** vm) {
  // `*blocked` is set ahead of each lookup, so at any return it fits the attribute found. In
  // practice the order is "PracticeTrialCount", "PracticeBlockCount", "TrialCount", "BlockCount".
  const char* prefix = origExpMode ? "Practice" : "";
  char name[64];
  std::snprintf(name, sizeof name, "%sTrialCount", prefix);
  *blocked = 0;
  if (EntryRef* attr = Attrib(block, name)) return attr;
  std::snprintf(name, sizeof name, "%sBlockCount", prefix);
  *blocked = 1;
  if (EntryRef* attr = Attrib(block, name)) return attr;
  // With an empty prefix the two lookups above have already tried the plain names.
  if (*prefix) {
    *blocked = 0;
    if (EntryRef* attr = Attrib(block, "TrialCount")) return attr;
    *blocked = 1;
    if (EntryRef* attr = Attrib(block, "BlockCount")) return attr;
  }
  *blocked = 1;
  // With no count attribute `*blocked` stays 1. Together with the default count of 1 in
  // `MakeBlockList`, such a block gives `blockMultiplier` trials.
  RecordRead(vm, nullptr, block);
  return nullptr;
}

void FreeBlockList(ZYMList list) {
  if (!list) return;
  // Gives back the two shares that `MakeBlockList` took per block, before the records holding the
  // pointers go.
  for (SInt16 i = 0; i < list->count; ++i) {
    auto* def = static_cast<BlockDef*>(GetFromList(list, i));
    factor::Unshare(def->entry);
    FreeInherit(def->inh);
  }
  KillList(list);
}

ZYMList MakeBlockList(EntryRef* exp, VersionMarker** vm) {
  ZYMList list = InitZYMList(sizeof(BlockDef), structure, 5);
  if (!list) return nullptr;
  SInt16 n = 0;
  TokenValue* toks = GetRefsWithVersions(exp, &n, vm);
  for (SInt16 i = 0; i < n; ++i) {
    EntryRef* block = factor::RefValue(toks[i]);
    // A token that refers to no entry adds no block, so the list can be shorter than the token
    // count.
    if (!block) continue;
    BlockDef def{block, 1, 1, toks[i].info.refs};
    EntryRef* attr = BlockCountAttrib(block, &def.blocked, vm);
    const char* token = Token(attr, 0, vm);
    if (attr && !token) RecordRead(vm, attr, nullptr);
    char name[kEntryNameBufferSize] = "";
    if (attr) GetEntryName(name, attr);
    if (!ReadScriptCount(name, token, &def.trialCount)) def.trialCount = 1;
    // The shares are taken after the record is safely in the list, so a failed add has nothing to
    // give back. They must also be taken before `FreeToks`, as the chain in `def.inh` comes from
    // the token.
    if (AddToZYMList(list, &def, 0) < 0) continue;
    factor::Share(def.entry);
    UntrashInherit(def.inh);
  }
  FreeToks(toks, n);
  return list;
}

}  // namespace

void CheckOptimizations(VersionMarker** vm) {
  EntryRef* exp = ExperimentEntry();
  // When "Optimize" exists it decides both switches and the two separate attributes are not read:
  // a false "Optimize" turns trial caching off even if "OptimizeTrials" is true.
  if (EntryRef* opt = Attrib(exp, "Optimize")) {
    const char* token = Token(opt, 0, vm);
    if (!token) RecordRead(vm, opt, nullptr);
    const SInt16 on = token && !IsFalseToken(token) ? 1 : 0;
    optimizeTrials = optimizeEvents = optimizeAny = on;
    return;
  }
  optimizeTrials = Truth(exp, "OptimizeTrials", vm) ? 1 : 0;
  optimizeEvents = Truth(exp, "OptimizeEvents", vm) ? 1 : 0;
  optimizeAny = optimizeTrials || optimizeEvents ? 1 : 0;
}

void CheckBlockMode(VersionMarker** vm) { blockModeOn = Truth(ExperimentEntry(), "BlockMode", vm) ? 1 : 0; }

void* GetFromForTrials(VersionMarker** vm, SInt16* isBlocks) {
  EntryRef* exp = ExperimentEntry();
  CheckBlockMode(vm);
  *isBlocks = 0;
  if (!exp) return nullptr;
  if (!blockModeOn) {
    // This share is the one `ReleaseFrom` gives back when it is called with `isBlocks` 0.
    factor::Share(exp);
    return exp;
  }
  // There is one block list at a time, so a pointer to the earlier list is no longer valid after
  // this call.
  FreeBlockList(blockList);
  blockList = MakeBlockList(exp, vm);
  *isBlocks = blockList ? 1 : 0;
  return blockList;
}

void ReleaseFrom(void* from, SInt16 isBlocks) {
  if (!from) return;
  if (isBlocks) {
    auto list = static_cast<ZYMList>(from);
    // The global is cleared before the list is freed, so that a later `GetFromForTrials` does not
    // free it again.
    if (list == blockList) blockList = nullptr;
    FreeBlockList(list);
  } else {
    factor::Unshare(static_cast<EntryRef*>(from));
  }
}

SInt32 BlockTrials(const BlockDef& def) {
  // The product is formed in 32 bits: 300 blocks times 200 is 60000, which a 16-bit count can't
  // hold. A negative result becomes 0.
  const SInt32 n = def.blocked ? SInt32{def.trialCount} * blockMultiplier : def.trialCount;
  return n < 0 ? 0 : n;
}

SInt16 OriginalCountTrials(SInt16* requested, SInt16 mode, VersionMarker** vm) {
  origExpMode = mode;
  void* from = rememberFrom;
  SInt16 isBlocks = rememberIsBlocks;
  // Between runs nothing is remembered, so the source is made for this call alone and released at
  // the end. During a run the remembered one is used and kept.
  const bool temporary = from == nullptr;
  if (temporary) from = GetFromForTrials(vm, &isBlocks);

  SInt16 count = 0;
  if (requested) {
    // A requested count wins over the script. Otherwise the shell's default stands unless the
    // script has a count attribute, whose value then replaces it.
    count = *requested;
  } else {
    count = shellHooks.GetDefTrials(mode);
    if (mode)
      DoScriptToConPr(&count, vm);
    else
      DoScriptToConRun(&count, vm);
  }

  if (isBlocks && from) {
    // In block mode the count is a multiplier, not a number of trials, and must be set before
    // `BlockTrials` reads it. With a count of 3, a block of 10 counted in blocks and a block of 5
    // counted in trials give 30 + 5 = 35. The multiplier keeps its value after the call.
    blockMultiplier = count;
    auto list = static_cast<ZYMList>(from);
    SInt32 total = 0;
    for (SInt16 i = 0; i < list->count; ++i) total += BlockTrials(*static_cast<BlockDef*>(GetFromList(list, i)));
    // A sum beyond the 16-bit count would wrap to a negative one.
    count = static_cast<SInt16>(total > 32767 ? 32767 : total);
  }

  if (temporary) ReleaseFrom(from, isBlocks);
  return count;
}

SInt16 DoScriptToConRun(SInt16* count, VersionMarker** vm) { return ScriptToCon(count, vm, 0); }
SInt16 DoScriptToConPr(SInt16* count, VersionMarker** vm) { return ScriptToCon(count, vm, 1); }
SInt16 DoConToScriptRun(SInt16* count) { return ConToScript(count, 0); }
SInt16 DoConToScriptPr(SInt16* count) { return ConToScript(count, 1); }

SInt16 DoOrigGetConsoleDef(char* info, char* count, VersionMarker** vm) {
  // The switches are read from the script anew here and for block mode below, so asking for the
  // texts also updates the global switches. Either buffer may be null, and its text is then left
  // out.
  CheckOptimizations(vm);
  const char* text = nullptr;
  if (optimizeTrials && optimizeEvents)
    text = OriginalText(os_OPTIMIZE_ALL, "Optimization: All");
  else if (optimizeTrials)
    text = OriginalText(os_OPTIMIZE_TRIALS, "Optimization: Trials only");
  else if (optimizeEvents)
    text = OriginalText(os_OPTIMIZE_EVENTS, "Optimization: Events only");
  else
    text = OriginalText(os_OPTIMIZE_NONE, "Optimization: None");
  if (info) std::strcpy(info, text);
  CheckBlockMode(vm);
  text = blockModeOn ? OriginalText(os_MODE_BLOCK, "Mode: Block (set block mults)")
                     : OriginalText(os_MODE_DIRECT, "Mode: Direct (set trial counts)");
  if (count) std::strcpy(count, text);
  return 1;
}

}  // namespace original
