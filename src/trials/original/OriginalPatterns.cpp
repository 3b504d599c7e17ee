// The trial and event caches of the Original builder (see the header).
#include "trials/original/OriginalPatterns.h"

#include <cstring>

#include "script/values/TokenRead.h"

namespace original {

namespace {

// A new array of `count` chains in the zone, each one share; none for 0.
InheritRec** KeepChains(TokenValue* stimuli, SInt16 count) {
  // Null stands both for no stimuli and for a failed allocation, so a caller must look at `count`
  // to tell them apart.
  if (count <= 0) return nullptr;
  auto** chains = reinterpret_cast<InheritRec**>(IMSMalloc(static_cast<SInt32>(count * sizeof(InheritRec*))));
  if (!chains) return nullptr;
  for (SInt16 k = 0; k < count; ++k) {
    chains[k] = stimuli[k].info.refs;
    UntrashInherit(chains[k]);
  }
  return chains;
}

void FreeChains(InheritRec** chains, SInt16 count) {
  if (!chains) return;
  // The shares are given back first, while the array can still be read.
  for (SInt16 k = 0; k < count; ++k) FreeInherit(chains[k]);
  if (imsZone) IMSFree(chains);
}

// The chain the token has is equal to `cached`: it takes a share of the
// cached one instead, so repeated trials hold one copy.
bool SameChain(InheritRec** chain, InheritRec* cached, bool replace) {
  if (!EqualInheritRecs(*chain, cached)) return false;
  // A share of the cached chain is taken before the token's own is dropped. If both already are
  // the same chain there is nothing to exchange. Without `replace` the call just compares.
  if (replace && *chain != cached) {
    UntrashInherit(cached);
    FreeInherit(*chain);
    *chain = cached;
  }
  return true;
}

// Two empty sets match even when `cached` is null, because the loop does not run. A mismatch at a
// later stimulus leaves earlier chains already replaced, which does no harm since those were
// equal.
bool SameStimuli(TokenValue* stimuli, SInt16 count, InheritRec** cached, SInt16 cachedCount, bool replace) {
  if (count != cachedCount) return false;
  for (SInt16 k = 0; k < count; ++k)
    if (!cached || !SameChain(&stimuli[k].info.refs, cached[k], replace)) return false;
  return true;
}

}  // namespace

TokenValue* StimuliOf(SInt16 i, SInt16* count) {
  *count = 0;
  // `stimCounts` and `stimValues` run in parallel, one element per event, and only the length of
  // the counts is tested, so both must grow together. Event 2 needs 3 * 2 = 6 bytes of counts.
  // Outside the range the result is null with a count of 0.
  if (!stimValues || !stimCounts || i < 0 || (i + 1) * SInt32{sizeof(SInt16)} > inflength(stimCounts)) return nullptr;
  // The elements lie in a byte string, so they are copied out instead of being read through a cast
  // pointer.
  std::memcpy(count, inftext(stimCounts) + i * sizeof(SInt16), sizeof(SInt16));
  TokenValue* stimuli = nullptr;
  std::memcpy(&stimuli, inftext(stimValues) + i * sizeof(TokenValue*), sizeof stimuli);
  return stimuli;
}

SInt16 CheckForTrialPattern(SInt16 count, TokenValue* toks, SInt16* evtStart) {
  if (!optimizeTrials || !trialPatterns) return -1;
  for (SInt16 p = 0; p < trialPatterns->count; ++p) {
    auto* known = static_cast<KnownTrialPattern*>(GetFromList(trialPatterns, p));
    if (known->count != count) continue;
    bool same = true;
    // The plain variant compares the chains of the event tokens; the revised one ignores `toks`
    // and compares the stimuli that `StimuliOf` gives for each event.
    if (!revisedVersion) {
      for (SInt16 i = 0; same && i < count; ++i)
        same = SameChain(&toks[i].info.refs, known->events[i].info.refs, true) && SameVersions(toks[i].info.versions);
    } else {
      same = known->stimCount == count;
      SInt16 at = 0;
      for (SInt16 i = 0; same && i < count; ++i) {
        SInt16 n = 0;
        TokenValue* stimuli = StimuliOf(i, &n);
        same = SameStimuli(stimuli, n, known->stims ? known->stims + at : nullptr, known->stimCounts[i], true);
        // `known->stims` holds the chains of the events one after another, and `at` is where the
        // next event's begin. With counts of 2, 1 and 3 the events start at 0, 2 and 3.
        at = static_cast<SInt16>(at + known->stimCounts[i]);
      }
    }
    // Equal chains are not enough: the markers of the trial's own reads, and then those kept with
    // each event, must still be current. A stale pattern is passed over and stays in the list.
    if (!same || !SameVersions(known->vers)) continue;
    for (SInt16 i = 0; same && i < count; ++i) same = SameVersions(known->events[i].info.versions);
    if (!same) continue;
    *evtStart = known->evtStart;
    return known->Rec;
  }
  return -1;
}

void AddTrialPattern(SInt16 rec, SInt16 evtStart, SInt16 count, TokenValue* toks, VersionMarker* vers) {
  if (!optimizeTrials) return;
  if (!trialPatterns) trialPatterns = InitZYMList(sizeof(KnownTrialPattern), structure, 5);
  if (!trialPatterns) return;
  // `vers` is only borrowed at this point; its share is taken further down, once the arrays are
  // complete.
  KnownTrialPattern known{rec, evtStart, count, nullptr, vers, nullptr, nullptr, 0};
  if (count > 0) {
    known.events = reinterpret_cast<TokenValue*>(IMSMalloc(static_cast<SInt32>(count * sizeof(TokenValue))));
    if (!known.events) return;
    for (SInt16 i = 0; i < count; ++i) {
      // Only the info is compared later; the values stay the tokens'.
      known.events[i] = TokenValue{};
      known.events[i].flags = toks[i].flags;
      known.events[i].info = toks[i].info;
      // The copied info brings pointers without shares, so the pattern takes its own and can
      // outlive the tokens.
      UntrashInherit(known.events[i].info.refs);
      UntrashVersionMarkers(known.events[i].info.versions);
    }
  }
  if (revisedVersion) {
    known.stimCount = count;
    SInt32 total = 0;
    if (count > 0) {
      known.stimCounts = reinterpret_cast<SInt16*>(IMSMalloc(static_cast<SInt32>(count * sizeof(SInt16))));
      for (SInt16 i = 0; known.stimCounts && i < count; ++i) {
        // Called for the number alone; the chains are fetched in a second pass, when the total is
        // known and one array can hold them.
        StimuliOf(i, &known.stimCounts[i]);
        total += known.stimCounts[i];
      }
    }
    if (total > 0 && known.stimCounts) {
      known.stims = reinterpret_cast<InheritRec**>(IMSMalloc(static_cast<SInt32>(total * sizeof(InheritRec*))));
      SInt32 at = 0;
      for (SInt16 i = 0; known.stims && i < count; ++i) {
        SInt16 n = 0;
        TokenValue* stimuli = StimuliOf(i, &n);
        for (SInt16 k = 0; k < n; ++k) {
          known.stims[at + k] = stimuli[k].info.refs;
          UntrashInherit(known.stims[at + k]);
        }
        at += n;
      }
    }
    // A half-made pattern is dropped. Its `vers` is nulled first because no share of it has been
    // taken yet, and `FreeOneTrialPattern` would otherwise release one that belongs to the caller.
    // A total of 0 needs no `stims` array and is not a failure.
    if (count > 0 && (!known.stimCounts || (total > 0 && !known.stims))) {
      known.vers = nullptr;
      FreeOneTrialPattern(&known);
      return;
    }
  }
  // From here the pattern owns a share of everything it keeps, so a failed add can free it whole.
  // The caller's share of `vers` remains the caller's.
  UntrashVersionMarkers(vers);
  if (AddToZYMList(trialPatterns, &known, 0) < 0) FreeOneTrialPattern(&known);
}

// Goes by the arrays present and not by `revisedVersion`, so it frees patterns of either variant,
// whichever made the latest call.
void FreeOneTrialPattern(KnownTrialPattern* known) {
  for (SInt16 i = 0; known->events && i < known->count; ++i) {
    FreeInherit(known->events[i].info.refs);
    FreeVersionMarkers(known->events[i].info.versions);
  }
  if (known->events && imsZone) IMSFree(known->events);
  SInt16 total = 0;
  // `stimCounts` is summed before it is freed, as the sum is the length of `stims`.
  for (SInt16 i = 0; known->stimCounts && i < known->stimCount; ++i) total = static_cast<SInt16>(total + known->stimCounts[i]);
  FreeChains(known->stims, total);
  if (known->stimCounts && imsZone) IMSFree(known->stimCounts);
  ReleaseVersionMarkers(&known->vers);
  *known = KnownTrialPattern{};
}

void FreeTrialPatterns() {
  if (!trialPatterns) return;
  for (SInt16 p = 0; p < trialPatterns->count; ++p)
    FreeOneTrialPattern(static_cast<KnownTrialPattern*>(GetFromList(trialPatterns, p)));
  // Emptied only after the records have given back their shares; the list itself stays for the
  // next run.
  ZeroList(trialPatterns);
}

SInt16 CheckForEventPattern(TokInfo* info, TokenValue* stimuli, SInt16 count, SInt32* stimulus, VersionMarker** vers) {
  if (!optimizeEvents || !eventPatterns) return -1;
  for (SInt16 p = 0; p < eventPatterns->count; ++p) {
    auto* known = static_cast<KnownEventPattern*>(GetFromList(eventPatterns, p));
    // In the revised variant the stimuli take over the cached chains only while trial caching is
    // off; with it on they are compared and left as they are.
    const bool same = revisedVersion ? SameStimuli(stimuli, count, known->stims, known->stimCount, !optimizeTrials)
                                     : SameChain(&info->refs, known->info.refs, true);
    if (!same || !SameVersions(known->info.versions)) continue;
    *stimulus = known->stimulusAttribs;
    *vers = known->info.versions;
    // This share is for the caller, who must release it; the pattern keeps its own.
    UntrashVersionMarkers(*vers);
    return known->Rec;
  }
  return -1;
}

void AddEventPattern(SInt16 rec, TokInfo* info, SInt32 stimulus, TokenValue* stimuli, SInt16 count) {
  if (!optimizeEvents) return;
  if (!eventPatterns) eventPatterns = InitZYMList(sizeof(KnownEventPattern), structure, 10);
  if (!eventPatterns) return;
  KnownEventPattern known{rec, *info, stimulus, nullptr, 0};
  if (revisedVersion) {
    known.stims = KeepChains(stimuli, count);
    // Null with a positive count means the allocation failed. Leaving here is free of loose ends
    // because no share of `known.info` has been taken yet; an event without stimuli goes on with a
    // null array.
    if (count > 0 && !known.stims) return;
    known.stimCount = count;
  }
  UntrashInherit(known.info.refs);
  UntrashVersionMarkers(known.info.versions);
  // A record that did not get into the list gives back the shares just taken, since
  // `FreeEventPatterns` would not find it.
  if (AddToZYMList(eventPatterns, &known, 0) < 0) {
    FreeInherit(known.info.refs);
    FreeVersionMarkers(known.info.versions);
    FreeChains(known.stims, known.stimCount);
  }
}

void FreeEventPatterns() {
  if (!eventPatterns) return;
  for (SInt16 p = 0; p < eventPatterns->count; ++p) {
    auto* known = static_cast<KnownEventPattern*>(GetFromList(eventPatterns, p));
    FreeInherit(known->info.refs);
    FreeVersionMarkers(known->info.versions);
    // `stims` is null for patterns of the plain variant, and `FreeChains` then does nothing.
    FreeChains(known->stims, known->stimCount);
  }
  ZeroList(eventPatterns);
}

}  // namespace original
