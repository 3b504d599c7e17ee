// The file part of a sound: reading its properties, the selection, and
// the memory feed's page-locked copy of the selection.
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "stimuli/sound/EngineReport.h"
#include "stimuli/sound/SoundDataInternal.h"

// Reads a sound file's format, sizes and magic cookie, keeps the chosen range of frames, and can
// load that range into one locked block of memory. Init zeroes the record, which Close relies on
// when it tests and frees pointers. Gather has to succeed before SetOptions or Load, since both
// work from the format it stores, and Load reopens the file through the FSRef that Gather
// resolved. StartFrame and EndFrame are the state the steps share: Gather sets them to the whole
// file, SetOptions narrows them, and Load turns them into packets.
void AudioFileData_Init(tAudioFileData* file) { std::memset(file, 0, sizeof(*file)); }

// Whole frames only: 1002 bytes at 4 bytes per frame give 250. The -1 for formats without fixed
// bytes per frame differs from an empty file's 0, and it makes SetOptions refuse any end frame, as
// no end of 0 or more is within -1.
SInt64 AudioFileData_FrameCount(const tAudioFileData* file) {
  if (file->FileASBD.mBytesPerFrame == 0) return -1;
  return static_cast<SInt64>(file->FileByteCount / file->FileASBD.mBytesPerFrame);
}

OSStatus AudioFileData_Gather(tAudioFileData* file) {
  OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(file->FileName), &file->FileRef, nullptr);
  if (err != noErr) return SD_REPORT(err);
  AudioFileID id = nullptr;
  err = AudioFileOpen(&file->FileRef, kAudioFileReadPermission, 0, &id);
  if (err != noErr) return SD_REPORT(err);

  std::memset(&file->FileASBD, 0, sizeof(file->FileASBD));
  UInt32 size = sizeof(file->FileASBD);
  err = AudioFileGetProperty(id, kAudioFilePropertyDataFormat, &size, &file->FileASBD);
  if (err == noErr) {
    size = sizeof(file->TotalPacketCount);
    err = AudioFileGetProperty(id, kAudioFilePropertyAudioDataPacketCount, &size, &file->TotalPacketCount);
  }
  if (err == noErr) {
    size = sizeof(file->FileByteCount);
    err = AudioFileGetProperty(id, kAudioFilePropertyAudioDataByteCount, &size, &file->FileByteCount);
  }
  if (err == noErr) {
    size = sizeof(file->MaxPacketSize);
    err = AudioFileGetProperty(id, kAudioFilePropertyMaximumPacketSize, &size, &file->MaxPacketSize);
  }
  if (err != noErr) {
    AudioFileClose(id);
    return SD_REPORT(err);
  }

  file->StartFrame = 0;
  // Without fixed bytes per frame the selection is refused anyway; its end
  // is the frames the packets hold, so the duration still reads right.
  if (file->FileASBD.mBytesPerFrame)
    file->EndFrame = static_cast<SInt64>(file->FileByteCount / file->FileASBD.mBytesPerFrame);
  else
    file->EndFrame = static_cast<SInt64>(file->TotalPacketCount * file->FileASBD.mFramesPerPacket);

  // The cookie is optional: when it is missing, cannot be allocated or cannot be read, the pointer
  // and size stay empty and Gather still succeeds.
  UInt32 cookieSize = 0;
  if (AudioFileGetPropertyInfo(id, kAudioFilePropertyMagicCookieData, &cookieSize, nullptr) == noErr &&
      cookieSize > 0) {
    file->magicCookie = std::calloc(1, cookieSize);
    if (file->magicCookie) {
      if (AudioFileGetProperty(id, kAudioFilePropertyMagicCookieData, &cookieSize, file->magicCookie) == noErr) {
        file->magicCookieSize = cookieSize;
      } else {
        std::free(file->magicCookie);
        file->magicCookie = nullptr;
      }
    }
  }
  AudioFileClose(id);
  return noErr;
}

SInt16 AudioFileData_SetOptions(tAudioFileData* file, const tSoundOptionsData* options, eSoundOption opt) {
  const SInt64 frames = AudioFileData_FrameCount(file);
  if (opt == _SOD_OPT_STARTFRAME) {
    const SInt64 start = options->SelectionStartFrame;
    // A negative end in the options means no end is chosen, so the file's frame count is the
    // limit. Start may equal the limit.
    const SInt64 limit = options->SelectionEndFrame >= 0 ? options->SelectionEndFrame : frames;
    if (start < 0 || start > limit) return -1;
    file->StartFrame = start;
    return 0;
  }
  if (opt == _SOD_OPT_ENDFRAME) {
    const SInt64 end = options->SelectionEndFrame;
    const SInt64 lower = options->SelectionStartFrame >= 0 ? options->SelectionStartFrame : 0;
    // Refusal leaves EndFrame as it was. With 1000 frames and a start of 200, ends 200 to 1000 are
    // accepted, while 199 and 1001 are refused.
    if (end < lower || end > frames) return -1;
    file->EndFrame = end;
    return 0;
  }
  return -1;
}

OSStatus AudioFileData_Load(tAudioFileData* file) {
  AudioFileID id = nullptr;
  OSStatus err = AudioFileOpen(&file->FileRef, kAudioFileReadPermission, 0, &id);
  if (err != noErr) return SD_REPORT(err);
  const SInt64 fpp = file->FileASBD.mFramesPerPacket;
  // Both ends count, hence the + 1: frames 100 to 199 at one frame per packet make 100 packets.
  const SInt64 packets = (file->EndFrame - file->StartFrame + 1) / fpp;
  const UInt64 bytes = static_cast<UInt64>(packets) * file->FileASBD.mBytesPerPacket;
  // The read call takes its byte count as a UInt32, so a larger selection is refused before the
  // casts below could cut it short.
  if (packets < 0 || bytes > UINT32_MAX) {
    AudioFileClose(id);
    return -1;
  }
  // A zeroed block: packets past the end of the file play as silence.
  file->EntireFileBuffer = std::calloc(1, bytes ? bytes : 1);
  if (!file->EntireFileBuffer) {
    AudioFileClose(id);
    return -1;
  }
  file->EntireFileBufferSize = bytes;
  auto count = static_cast<UInt32>(packets);
  auto read = static_cast<UInt32>(bytes);
  err = AudioFileReadPackets(id, false, &read, nullptr, file->StartFrame / fpp, &count, file->EntireFileBuffer);
  if (err == noErr) {
    if (mlock(file->EntireFileBuffer, file->EntireFileBufferSize) == 0) {
      file->EntireFileBufferLocked = true;
    } else {
      // Paging is a risk to timing, not to the sound: note it once and go on.
      static std::once_flag told;
      // Saved at once, because later library calls may overwrite errno before the message is
      // written.
      const int why = errno;
      std::call_once(told, [&] {
        std::fprintf(stderr, "sound engine: mlock of %zu bytes failed (%s); sounds are not page-locked\n",
                     file->EntireFileBufferSize, std::strerror(why));
      });
    }
  }
  AudioFileClose(id);
  // Locking is tried only after a good read, so a block freed here was never locked and needs no
  // munlock.
  if (err != noErr) {
    std::free(file->EntireFileBuffer);
    file->EntireFileBuffer = nullptr;
    file->EntireFileBufferSize = 0;
  }
  return err;
}

void AudioFileData_Close(tAudioFileData* file) {
  std::free(file->FileName);
  file->FileName = nullptr;
  std::free(file->magicCookie);
  file->magicCookie = nullptr;
  file->magicCookieSize = 0;
  if (file->EntireFileBuffer) {
    // Unlocking needs the address and the size, so it comes before the free and before both fields
    // are cleared. The flag keeps a block whose mlock failed from being unlocked.
    if (file->EntireFileBufferLocked) munlock(file->EntireFileBuffer, file->EntireFileBufferSize);
    std::free(file->EntireFileBuffer);
  }
  file->EntireFileBuffer = nullptr;
  file->EntireFileBufferSize = 0;
  file->EntireFileBufferLocked = false;
}
