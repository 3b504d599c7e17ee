// Codes the script engine leaves in `ConfigErr` when an operation fails.
#pragma once

#include "platform/base/Types.h"

enum : SInt16 {
  ProgrammerErr = -1000,
  RefFailed = -999,       // no entry or reference was found or resolved
  CantSetTok = -998,      // a token was not set or removed
  TokNotFound = -997,
  BadNext = -996,
  DirAccess = -995,       // a value was not readable as the kind asked for
  ReplacePastEnd = -994,  // a replacement or removal went past the last token
  AttribNotFound = -993,  // an attribute named in an expression does not exist
  ListTooSmall = -992,    // a list has too few items for the request
  IllegalOp = -991,
  BadCancelFrame = -990,  // an undo frame was closed that is not the open one
  ScriptNotFound = -989,  // a script file or script resource does not exist
  IncludeNotFound = -988, // an included file was not readable
  InvalidRef = -987,      // a reference no longer designates a live entry
  CancelFrameDeep = -986, // too many undo frames are open
};
