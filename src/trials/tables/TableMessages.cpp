// The factor tables' messages.
#include "trials/tables/TableMessages.h"

#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "trials/factor/module/FactorStrings.h"

namespace factor {

void TableError(SInt16 slot, const char* fallback, const char* name, unsigned short flags) {
  char text[512];
  // The format bounds the name itself ("%.200s").
  std::snprintf(text, sizeof text, FactorText(slot, fallback), name ? name : "");
  MsgPrint(FactorText(ts_HEADER, "Table Error"), 2, text, flags, LogFP);
}

}  // namespace factor
