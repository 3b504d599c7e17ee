// The AIFF/AIFC and 'snd ' readers: the input as a file and as a resource.
// A layout handed out lies wholly inside the input.
#include <cstdio>
#include <cstdlib>

#include "platform/sound/files/AiffReader.h"
#include "platform/sound/files/SndResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AiffLayout aiff;
  if (AiffParseBytes(data, size, &aiff) == 0) {
    if (aiff.dataOffset > size || aiff.dataByteCount > size - aiff.dataOffset) {
      fprintf(stderr, "sound: AIFF data runs past the file\n");
      abort();
    }
  }
  SndSampled snd;
  if (SndParse(data, size, &snd) == 0) {
    if (snd.dataOffset > size || snd.dataBytes > size - snd.dataOffset) {
      fprintf(stderr, "sound: 'snd ' samples run past the resource\n");
      abort();
    }
  }
  return 0;
}
