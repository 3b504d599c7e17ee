// 'STR ' and 'STR#' resources: the input as both, every string read back.
// A string handed out is a whole length-prefixed string inside its block.
#include <cstdio>
#include <cstdlib>

#include "platform/memory/Memory.h"
#include "platform/resources/StringResources.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::OpenedResources file({{'STR ', 128, data, size}, {'STR#', 128, data, size}});
  if (!file.IsOpen()) return 0;
  if (StringHandle s = GetString(128)) {
    if (*s && GetHandleSize(reinterpret_cast<Handle>(s)) < 1 + (*s)[0]) {
      fprintf(stderr, "strings: a string runs past its block\n");
      abort();
    }
  }
  const int count = size >= 2 ? ((data[0] << 8) | data[1]) : 0;
  volatile unsigned sum = 0;
  for (int i = -1; i <= count + 1 && i <= 300; ++i) {
    Str255 text;
    GetIndString(text, 128, static_cast<SInt16>(i));
    for (int k = 1; k <= text[0]; ++k) sum = sum + text[k];
  }
  return 0;
}
