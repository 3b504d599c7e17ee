// A by-value inline copy of an entry, made as a frozen value is: its record
// comes from the inline pool (InitMiscZones) and its source is given the
// way the program gives one.
#pragma once

#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryRefs.h"
#include "script/values/ValuePools.h"

inline EntryRef* MakeInlineCopy(EntryType* source, InlineEntryType** out = nullptr) {
  InlineEntryType* inl = InlineEntryMalloc();
  if (!inl) return nullptr;
  inl->entry.types = inl->types;
  inl->entry.tokens = &inl->tokensPtr;
  inl->entry.line = -2;
  inl->keep = 1;
  EntryRef* ref = MakeEntryRef(&inl->entry, kSelfRef, nullptr, INLINE_REFERENCE);
  if (!ref) return nullptr;
  ref->dispose = 1;
  GiveInlineSource(ref, source);
  if (out) *out = inl;
  return ref;
}
