// Pictures from named resources and from picture files.
#include "stimuli/screen/picture/PictureFiles.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/files/FileRec.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "stimuli/screen/device/ScreenKeywords.h"

using screen_internal::ScreenMessage;

namespace {

constexpr SInt64 kPictFileHeader = 512;
// A picture's size word and frame: a file without them past its header
// holds no picture.
constexpr SInt64 kPictMinimum = kPictFileHeader + 10;

// Shows `slot`'s message with the name; Cancel only, so it unwinds while a
// cancel procedure is pushed.
void Fail(SInt16 slot, const char* name) {
  std::snprintf(err_msg, sizeof err_msg, ScreenMessage(slot), name);
  MsgPrint(ScreenMessage(SUSE), 0, err_msg, ALLOW_CANCEL + CANCEL_DEFAULT, LogFP);
}

}  // namespace

void ReadPICTFileOrRSRC(const char* name, PicHandle* thePict) {
  *thePict = nullptr;
  if (!name) return;
  Str255 pname;
  CopyCStringToPascal(name, pname);
  if (Handle res = GetNamedResource('PICT', pname)) {
    DetachResource(res);
    *thePict = reinterpret_cast<PicHandle>(res);
    return;
  }
  FileRec rec{};
  FILE* f = Str2FileRec(&rec, name) == noErr ? Fopen(&rec, "rb") : nullptr;
  if (!f) {
    Fail(SUNPM, name);
    return;
  }
  SInt64 size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size <= kPictMinimum) {
    std::fclose(f);
    Fail(SUERPM, name);
    return;
  }
  const SInt64 length = size - kPictFileHeader;
  Handle h = length <= 0x7FFFFFFF ? MallocHandle(static_cast<SInt32>(length), 0) : nullptr;
  if (!h) {
    std::fclose(f);
    Fail(SUNEMTKPM, name);
    return;
  }
  HLock(h);
  const bool read = std::fseek(f, kPictFileHeader, SEEK_SET) == 0 &&
                    std::fread(*h, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
  HUnlock(h);
  std::fclose(f);
  if (!read) {
    FreeHandle(h);
    Fail(SUERPM, name);
    return;
  }
  *thePict = reinterpret_cast<PicHandle>(h);
}
