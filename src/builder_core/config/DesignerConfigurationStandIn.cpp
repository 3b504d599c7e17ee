// Stand-in until the designer catalogue lands: the input device types are
// the names of the 'inpt' resources (up to a "("), in resource order, with
// no other fields; the event, action, timer, data filter and flag tables
// stay empty until a test fills them.
#include <cstdio>
#include <cstring>

#include "builder_core/config/DesignerConfiguration.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/resources/Resources.h"

InDevRec* sbIdevs = nullptr;
short sbIdevCount = 0;
TimerDesc* sbTimers = nullptr;
short sbTimerCount = 0;
DfilDesc* sbDfils = nullptr;
short sbDfilCount = 0;
FlagDesc* sbFlags = nullptr;
short sbFlagCount = 0;
TypeDesc* sbOdevs = nullptr;
short sbOdevCount = 0;
TypeDesc* sbActions = nullptr;
short sbActionCount = 0;

void ReadIDEVTypes() {
  const Boolean load = GetResLoad();
  SetResLoad(false);
  const SInt16 n = CountResources('inpt');
  sbIdevs = reinterpret_cast<InDevRec*>(Malloc(static_cast<SInt32>(sizeof(InDevRec) * (n > 0 ? n : 1))));
  sbIdevCount = 0;
  for (SInt16 i = 1; sbIdevs && i <= n; i++) {
    Handle h = GetIndResource('inpt', i);
    if (!h) continue;
    SInt16 id = 0;
    ResType t = 0;
    Str255 resName = {0};
    GetResInfo(h, &id, &t, resName);
    InDevRec& rec = sbIdevs[sbIdevCount++];
    std::memset(&rec, 0, sizeof rec);
    std::snprintf(rec.name, sizeof rec.name, "%.*s", resName[0], reinterpret_cast<const char*>(resName + 1));
    if (char* paren = std::strchr(rec.name, '(')) *paren = 0;
    std::snprintf(rec.cprompt, sizeof rec.cprompt, "%s", rec.name);
    rec.icon = id;
  }
  SetResLoad(load);
}
