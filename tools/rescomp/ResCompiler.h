// The resource compiler: readable text descriptions of resources become a
// resource file. The syntax is described in resources/README.md.
//
// The build runs it on the descriptions under resources/ to make the
// application's resource file; tests call it to make fixtures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace rescomp {

struct CompiledResource {
  ResType type = 0;
  SInt16 id = 0;
  bool hasName = false;
  std::string name;  // Mac Roman
  UInt8 attrs = 0;
  std::vector<uint8_t> data;
  std::string origin;  // "path:line" of its description
};

// Compiles one description; `path` names it in messages and is where
// "file" lines start from. Appends what it compiled to `out`; false with
// "path:line: message" lines in `errors` when anything is wrong.
bool CompileDescription(std::string_view text, const std::string& path, std::vector<CompiledResource>* out,
                        std::vector<std::string>* errors);
bool CompileDescriptionFile(const std::string& path, std::vector<CompiledResource>* out,
                            std::vector<std::string>* errors);

// Writes the resources as one resource file, in place of whatever stood at
// `path` only once the whole file is written. Two resources of one type
// and ID are an error.
bool WriteResourceFile(const std::string& path, const std::vector<CompiledResource>& resources,
                       std::vector<std::string>* errors);

}  // namespace rescomp
