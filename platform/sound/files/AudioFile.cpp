// Audio files: the open file's descriptor and layout, its properties and
// packet reads. A file that is not AIFF may be a Sound Designer II file.
#include "platform/sound/files/AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/sound/files/AiffReader.h"
#include "platform/sound/files/Sd2Reader.h"
#include "platform/sound/files/SoundBytes.h"

// Made by AudioFileOpen, which hands the descriptor to it, and freed by AudioFileClose. Nothing
// here changes it after opening, so property and packet calls share it without a lock.
struct OpaqueAudioFileID {
  int fd = -1;
  UInt64 size = 0;
  AiffLayout layout{};
};

namespace {

OSStatus FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return fnfErr;
    case EACCES:
    case EPERM:
      return permErr;
    case ENAMETOOLONG:
      return bdNamErr;
    default:
      return ioErr;
  }
}

template <typename T>
OSStatus CopyOut(const T& value, UInt32* dataSize, void* data) {
  // The size must match exactly: a larger buffer is refused as well as a smaller one, and nothing
  // is copied. AudioFileGetPropertyInfo gives the size to pass.
  if (!dataSize || !data) return paramErr;
  if (*dataSize != sizeof(T)) return kAudioFileBadPropertySizeError;
  std::memcpy(data, &value, sizeof(T));
  return noErr;
}

}  // namespace

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref) return paramErr;
  const char* p = reinterpret_cast<const char*>(path);
  const size_t length = std::strlen(p);
  // The longest path taken is 1023 bytes, which leaves room for the NUL copied with it below.
  if (length == 0 || length >= sizeof(ref->path)) return bdNamErr;
  struct stat st {};
  if (stat(p, &st) != 0) return FromErrno(errno);
  std::memcpy(ref->path, p, length + 1);
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
  return noErr;
}

OSStatus AudioFileOpen(const FSRef* ref, SInt8 permissions, AudioFileTypeID, AudioFileID* file) {
  if (!ref || !file) return paramErr;
  *file = nullptr;
  if (permissions != kAudioFileReadPermission) return kAudioFilePermissionsError;
  // A caller can fill an FSRef by hand, so the terminator is looked for before open and Sd2Parse
  // read the path as a C string.
  if (!std::memchr(ref->path, 0, sizeof(ref->path))) return paramErr;
  const int fd = open(ref->path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  struct stat st {};
  // Opening a folder read-only can succeed, so the kind is checked here. Asking the descriptor
  // rather than the path makes the kind and the size those of the file actually opened.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAudioFileUnsupportedFileTypeError;
  }
  auto* f = new (std::nothrow) OpaqueAudioFileID;
  if (!f) {
    close(fd);
    return memFullErr;
  }
  // From here the object holds the descriptor, but a failed parse must still close it by hand, as
  // deleting the object does not.
  f->fd = fd;
  f->size = static_cast<UInt64>(st.st_size);
  OSStatus err = AiffParse(FileSource(fd, f->size), &f->layout);
  // AiffParse gives this error before it fills any field, so Sd2Parse starts from a cleared
  // layout. A damaged AIFF file keeps its own error and is not tried again.
  if (err == kAudioFileUnsupportedFileTypeError) err = Sd2Parse(ref->path, f->size, &f->layout);
  if (err != noErr) {
    close(fd);
    delete f;
    return err;
  }
  *file = f;
  return noErr;
}

OSStatus AudioFileClose(AudioFileID file) {
  if (!file) return paramErr;
  // The handle is dead after this call; using or closing it again would touch freed memory.
  close(file->fd);
  delete file;
  return noErr;
}

OSStatus AudioFileGetPropertyInfo(AudioFileID file, AudioFilePropertyID property, UInt32* dataSize,
                                  UInt32* isWritable) {
  if (!file) return paramErr;
  UInt32 size = 0;
  // These sizes must agree with the types AudioFileGetProperty passes to CopyOut, or a caller that
  // asks for the size first would then be refused.
  switch (property) {
    case kAudioFilePropertyFileFormat:
    case kAudioFilePropertyMaximumPacketSize:
      size = 4;
      break;
    case kAudioFilePropertyDataFormat:
      size = sizeof(AudioStreamBasicDescription);
      break;
    case kAudioFilePropertyAudioDataPacketCount:
    case kAudioFilePropertyAudioDataByteCount:
    case kAudioFilePropertyDataOffset:
      size = 8;
      break;
    default:
      return kAudioFileUnsupportedPropertyError;
  }
  if (dataSize) *dataSize = size;
  if (isWritable) *isWritable = 0;
  return noErr;
}

// Answers from the layout worked out at opening; the file itself is not read again.
OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* dataSize, void* data) {
  if (!file) return paramErr;
  const AiffLayout& l = file->layout;
  switch (property) {
    case kAudioFilePropertyFileFormat:
      return CopyOut(l.formType, dataSize, data);
    case kAudioFilePropertyDataFormat:
      return CopyOut(l.format, dataSize, data);
    case kAudioFilePropertyAudioDataPacketCount:
      return CopyOut(l.packetCount, dataSize, data);
    case kAudioFilePropertyAudioDataByteCount:
      return CopyOut(l.dataByteCount, dataSize, data);
    case kAudioFilePropertyMaximumPacketSize:
      return CopyOut(l.maxPacketSize, dataSize, data);
    case kAudioFilePropertyDataOffset:
      return CopyOut(static_cast<SInt64>(l.dataOffset), dataSize, data);
    default:
      return kAudioFileUnsupportedPropertyError;
  }
}

OSStatus AudioFileReadPackets(AudioFileID file, Boolean, UInt32* ioNumBytes, AudioStreamPacketDescription*,
                              SInt64 startingPacket, UInt32* ioNumPackets, void* buffer) {
  if (!file || !ioNumBytes || !ioNumPackets) return paramErr;
  const AiffLayout& l = file->layout;
  // Both counts are saved and then zeroed, so every return before the end reports that nothing was
  // read.
  const UInt32 room = *ioNumBytes;
  const UInt32 wanted = *ioNumPackets;
  *ioNumBytes = 0;
  *ioNumPackets = 0;
  if (startingPacket < 0) return kAudioFileInvalidPacketOffsetError;
  const UInt64 packetSize = l.format.mBytesPerPacket;
  // Compressions without a known packet size stop here; the division by the packet size further
  // down relies on it.
  if (packetSize == 0) return kAudioFileUnsupportedDataFormatError;
  const UInt64 first = static_cast<UInt64>(startingPacket);
  // Tested before the buffer, so a null buffer is no error when there is nothing to read.
  if (first >= l.packetCount || wanted == 0) return noErr;
  if (!buffer) return paramErr;
  UInt64 count = wanted;
  // The subtraction cannot wrap, because the first packet is already known to lie before the end.
  if (count > l.packetCount - first) count = l.packetCount - first;
  // Zero room means no limit was given. With 4-byte packets and room for 10 bytes, 5 wanted
  // packets become 2; room for 3 bytes gives none, and still noErr.
  if (room && count > room / packetSize) count = room / packetSize;
  const UInt64 bytes = count * packetSize;
  // Reached only when no room was given, since a nonzero room already keeps the bytes within 32
  // bits.
  if (bytes > UINT32_MAX) return paramErr;
  // A failed read returns with both counts still 0, whatever the buffer now holds.
  if (!FileSource(file->fd, file->size).ReadAt(l.dataOffset + first * packetSize, buffer, bytes)) return ioErr;
  *ioNumBytes = static_cast<UInt32>(bytes);
  *ioNumPackets = static_cast<UInt32>(count);
  return noErr;
}
