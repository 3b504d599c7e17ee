// Error recovery: the cancel stack, shelters and the fatal-error exit.
//
// Early form: only `FatalError` exists; the cancel stack and shelters come
// with the full module.
#pragma once

void FatalError(const char* header, const char* err);
