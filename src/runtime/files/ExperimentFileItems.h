// The items of a compiled experiment file: list archives restored with
// their records decoded field by field from the packed big-endian layouts,
// and the indices between the restored lists checked.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "runtime/experiment/CompiledExperiment.h"

// Restores the archive of `size` bytes as a list of the kind of `expected`
// (null: C strings): its compare procedure and options are those of the
// kind, never the archive's. Null with `*failed` naming what was wrong.
// Records come out with nothing address-valued and every run-time mark
// cleared, so each is prepared afresh.
ZYMList RestoreFileList(const unsigned char* bytes, SInt32 size, ZYMList expected, const char** failed);

// Checks every index the restored records and the experiment record hold
// against its list (-1 allowed); `devices` output devices are connected.
// Null when all agree, else what failed.
const char* CheckExperimentItems(const ExperimentType& e, SInt16 devices);

// Checks the trial list against the records of `e` and marks every trial
// not run. Null when all agree, else what failed.
const char* CheckTrials(ZYMList trials, const ExperimentType& e);
