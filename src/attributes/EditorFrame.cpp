// The shared frame of the attribute editors' mains.
#include "attributes/EditorFrame.h"

#include <cstring>

#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/QORX.h"

// Dispatches an editor's messages. The run callback is reached through 'DCOD' with empty options,
// or through a code saved earlier by kQORXStringMessage, whose text is loaded back first. Zero
// means the message was not handled.
SInt16 EditorFrameMain(SInt32 mssg, void* data, SInt32 ownCode, bool takesOptions, EditorRunProc run) {
  switch (mssg) {
    case kQORXInit:
      InitAllTables(data);
      return 1;
    case kQORXDeinit:
      return 1;
    case kQORXFunc:
      return 0;  // no message table: everything reaches the main
    case kQORXStringMessage:
      if (!takesOptions) return 0;
      SaveMessageAndMakeCode(static_cast<GetMsgCodeStruct*>(data), ownCode);
      return 1;
    case 'DCOD':
      return run(static_cast<DCODParams*>(data), "");
    default:
      break;
  }
  if (takesOptions && (static_cast<UInt32>(mssg) & 0xFFFF0000u) == static_cast<UInt32>(kSavedMessageBase)) {
    char options[256];
    if (!LoadMessageString(mssg, ownCode, options)) return 0;
    return run(static_cast<DCODParams*>(data), options);
  }
  return 0;
}

void nstrcpy_(char* to, const char* from, SInt32 maxlen) {
  if (maxlen <= 0) return;
  SInt32 n = 0;
  // Stops one short of maxlen to leave room for the NUL: with maxlen 4, "abcdef" becomes "abc".
  while (n < maxlen - 1 && from[n]) {
    to[n] = from[n];
    ++n;
  }
  to[n] = 0;
}
