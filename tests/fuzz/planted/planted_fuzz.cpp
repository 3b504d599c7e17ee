// A target with a fault planted on purpose, built only with
// MENTOVA_FUZZ_PLANTED: scripts/fuzz.sh runs it as it runs the real ones
// and fails unless the run fails, so a crash is known to fail the run.
//
// It reads resource files as resource_file_fuzz does; a resource whose
// bytes begin "PLANTED" is read one byte past its copy.
#include <cstring>
#include <vector>

#include "platform/resources/ResourceFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceMap map;
  if (ParseResourceFile(data, size, &map) != noErr) return 0;
  for (const ResourceMapEntry& e : map.entries) {
    std::vector<uint8_t> copy(data + e.dataOffset, data + e.dataOffset + e.dataLength);
    if (copy.size() >= 7 && std::memcmp(copy.data(), "PLANTED", 7) == 0) {
      volatile uint8_t past = copy.data()[copy.size()];
      (void)past;
    }
  }
  return 0;
}
