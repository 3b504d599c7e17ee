// The compilers of resource bodies: the lines between a resource's header
// line and its "end" become the resource's bytes in the layout of its type.
#pragma once

#include <string>
#include <vector>

#include "Description.h"
#include "platform/base/Types.h"

namespace rescomp {

struct BodyContext {
  Diagnostics& diag;
  std::string baseDir;  // where "file" paths start
  int line = 0;         // of the resource's header line
  int16_t id = 0;       // of the resource ('MENU' repeats it)
};

// Compiles the body for `type`; a type without a compiler of its own takes
// "hex" and "file" lines. False when an error was reported.
bool CompileBody(ResType type, const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data);

}  // namespace rescomp
