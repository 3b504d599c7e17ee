// Stand-in until the object kinds land: the named icon, looked up as the
// kinds will look it up.
#include "builder_core/entry/ObjectKinds.h"

#include "foundations/messages/InterfaceHelpers.h"
#include "shell/startup/ShellGlobals.h"

SInt32 GetNamedIconID(const char* name) {
  const SInt32 id = GetExtendedID('ics#', name);
  if (id) return id;
  return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | 179u);
}
