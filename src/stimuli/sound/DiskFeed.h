// Disk playback: the selection is read in blocks, each a read request of
// the engine's request manager whose serving thread reads it ahead; the
// render thread consumes the blocks in order, asks for the next one when
// the current one is half used, and reads a block itself when it is still
// queued when needed. The selection's first block is kept for every later
// start, so a start never waits for the disk.
//
// Slots of the converter part: 0 the block being consumed, 1 the block
// asked for ahead, 2 the kept first block (may be the request of slot 0).
//
// The feed's own open file (FileAudioID) is shared with the requests for
// the next blocks; it is closed only after the requests of slots 0 and 1
// have been withdrawn or have finished, so no read can still go through it.
#pragma once

#include <thread>

#include "stimuli/sound/SoundDataInternal.h"

struct tAFR_Param {
  FSRef FileRef;
  AudioFileID AudioDataFile;  // none: each read opens and closes the file
  UInt64 PacketOffset;
  UInt32 BytesToRead;    // asked for; after the read, read
  UInt32 PacketsToRead;  // asked for; after the read, read
  UInt32 BufferOffset;   // bytes of Buffer consumed
  UInt32 BufferSize;
  void* Buffer;  // owned; made zeroed by the first read
};

extern const sGenericData AFR_Default;

int AFR_Process(pGenericData data);
pGenericData AFR_Duplicate(pGenericData data);
void AFR_Delete(pGenericData data);

// First step of closing the converter part: withdraws and deletes every
// request, closes the feed's file and frees the source block.
void _releaseAudioConverterData(tAudioConverterData* conv);

namespace disk_feed_test {
// Called on the reading thread after every block read, with the packet
// offset read from; null turns it off.
void SetReadObserver(void (*observer)(UInt64 packetOffset));
}  // namespace disk_feed_test
