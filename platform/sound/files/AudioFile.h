// The audio file service: file references made from paths, and audio files
// opened for reading with their properties and packet reads.
//
// AIFF and AIFC files are read (see AiffReader.h), and the data fork of
// Sound Designer II files (Sd2Reader.h). An open file reads
// through pread, so one file may be read from several threads at once; it
// must not be closed while another thread still reads it.
#pragma once

#include "platform/sound/output/AudioTypes.h"

// A reference to an existing file: its absolute path.
struct FSRef {
  char path[1024];
};

// Makes a reference to the existing file or folder at the NUL-terminated
// POSIX path: fnfErr when there is none, bdNamErr for an empty or too long
// path.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

using AudioFileID = struct OpaqueAudioFileID*;
using AudioFileTypeID = UInt32;
using AudioFilePropertyID = UInt32;

enum : SInt8 {
  kAudioFileReadPermission = 1,
  kAudioFileWritePermission = 2,
  kAudioFileReadWritePermission = 3,
};

enum : AudioFileTypeID {
  kAudioFileAIFFType = 'AIFF',
  kAudioFileAIFCType = 'AIFC',
};

enum : AudioFilePropertyID {
  kAudioFilePropertyFileFormat = 'ffmt',
  kAudioFilePropertyDataFormat = 'dfmt',
  kAudioFilePropertyAudioDataPacketCount = 'pcnt',
  kAudioFilePropertyAudioDataByteCount = 'bcnt',
  kAudioFilePropertyMaximumPacketSize = 'psze',
  kAudioFilePropertyMagicCookieData = 'mgic',
  kAudioFilePropertyDataOffset = 'doff',
};

// Opens the file for reading (the only permission served); the type hint
// is not needed. kAudioFileUnsupportedFileTypeError for a file that is not
// AIFF, AIFC or Sound Designer II, kAudioFileInvalidFileError for a damaged one.
OSStatus AudioFileOpen(const FSRef* ref, SInt8 permissions, AudioFileTypeID fileTypeHint, AudioFileID* file);
OSStatus AudioFileClose(AudioFileID file);

// The size of a property; 'mgic' is refused (these files have no cookie).
OSStatus AudioFileGetPropertyInfo(AudioFileID file, AudioFilePropertyID property, UInt32* dataSize,
                                  UInt32* isWritable);
// Reads a property into `data`; `*dataSize` must be the property's size.
OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* dataSize, void* data);

// Reads up to `*ioNumPackets` packets from `startingPacket` into `buffer`.
// A nonzero `*ioNumBytes` on entry is the room in `buffer`, and fewer
// packets are read when they would not fit. On return both hold what was
// read: fewer packets (0 at or past the end) than asked is not an error.
OSStatus AudioFileReadPackets(AudioFileID file, Boolean useCache, UInt32* ioNumBytes,
                              AudioStreamPacketDescription* packetDescriptions, SInt64 startingPacket,
                              UInt32* ioNumPackets, void* buffer);
