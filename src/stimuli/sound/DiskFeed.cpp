// Disk playback: read requests, the first block kept for later starts, the
// render thread's walk over the blocks, and withdrawing and closing.
//
// Lock order: the converter lock, then a request's ownership (its access
// flag), then SoundStuffAccess, then the request manager's list lock. A
// request's status is written under its own lock, since the serving thread
// reads the status of every listed request under it.
#include "stimuli/sound/DiskFeed.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "runtime/timer/Timer.h"
#include "stimuli/sound/EngineReport.h"
#include "stimuli/sound/SoundStuff.h"

// Plays a selection from disk by passing blocks of packets through an audio converter to the
// output unit. The render callback pulls the converter, the converter calls the input callback for
// packets, and WalkBlocks copies them out of blocks that AFR_Process has read, on either the
// serving or the render thread. The request slots, the feed's file, the packet position and Done
// are shared under the converter lock. A new start needs Reset before AddFirstRequest: Reset
// empties the slots in use and clears Done, and AddFirstRequest then fills slot 0.
const sGenericData AFR_Default = {nullptr, AFR_Duplicate, AFR_Process, AFR_Delete};

namespace {

// Atomic because it is set on one thread and read on whichever thread reads a block.
std::atomic<void (*)(UInt64)> g_readObserver{nullptr};

tAFR_Param* ParamsOf(pRequest r) {
  pGenericData data = nullptr;
  Req_GetData(r, &data);
  return data ? static_cast<tAFR_Param*>(data->PrivateData) : nullptr;
}

// Waits until nobody works on the request, then marks it taken.
bool TakeOwnership(pRequest r) {
  if (Req_LockWaitAccess(r, true) != 0) return false;
  // Only the flag stays down; the lock itself is released, so SetStatus can lock the request again
  // while it is owned. Each successful take needs a FreeOwnership, or the next taker waits
  // forever.
  Req_SetAccessUnlock(r, false);
  return true;
}

void FreeOwnership(pRequest r) {
  Req_LockGetAccess(r, nullptr);
  Req_SetAccessUnlock(r, true);
}

void SetStatus(pRequest r, eRequestStatus status) {
  Req_LockGetAccess(r, nullptr);
  Req_SetStatus(r, status);
  Req_Unlock(r);
}

eRequestStatus StatusOf(pRequest r) {
  // Starts as failed, so a request whose status cannot be fetched is not mistaken for a finished
  // one.
  eRequestStatus status = _REQ_FAILED;
  Req_LockGetAccess(r, nullptr);
  Req_GetStatus(r, &status);
  Req_Unlock(r);
  return status;
}

// Takes the queued requests of slots first to last back from the manager;
// a request being read is waited for. They stay in their slots, to do.
void _removeRequests(pRequest* slots, int first, int last) {
  for (int i = first; i <= last; ++i) {
    pRequest r = slots[i];
    if (!r) continue;
    // Only the neighbouring slot is compared. A request met again further on, as in slots 0 and 2,
    // was already set to to-do and is passed over by the pending test.
    if (i > first && r == slots[i - 1]) continue;
    if (!TakeOwnership(r)) continue;
    eRequestStatus status = _REQ_TO_DO;
    tRequestID id = 0;
    Req_GetStatus(r, &status);
    Req_GetID(r, &id);
    if (id != 0 && status == _REQ_PENDING) {
      SoundStuff_Withdraw(r, id);
      SetStatus(r, _REQ_TO_DO);
    }
    FreeOwnership(r);
  }
}

// Deletes and empties the requests of slots first to last; a request in
// two of them is deleted once.
void _deleteRequests(pRequest* slots, int first, int last) {
  for (int i = first; i <= last; ++i) {
    pRequest r = slots[i];
    if (!r) continue;
    // Clears every alias within the range before the delete. Aliases outside it are left alone, so
    // callers working on part of the slots must clear those themselves.
    for (int j = i; j <= last; ++j)
      if (slots[j] == r) slots[j] = nullptr;
    Req_Delete(r);
  }
}

// Closes the feed's own file once no request can read through it any
// more. Under the converter lock.
void _closeFeedFile(tAudioConverterData* conv) {
  // Slot 2 is left out because the first block opens a file of its own. Withdrawn blocks still
  // hold the feed's file ID after it is closed, so Done must be set before this is called; Reset
  // deletes them before the next start.
  _removeRequests(conv->pReq, 0, 1);
  if (conv->FileAudioID) AudioFileClose(conv->FileAudioID);
  conv->FileAudioID = nullptr;
}

OSStatus _addFirstRequest(tAudioConverterData* conv, tAudioFileData* file) {
  auto* params = static_cast<tAFR_Param*>(std::calloc(1, sizeof(tAFR_Param)));
  auto* data = static_cast<pGenericData>(std::malloc(sizeof(sGenericData)));
  pRequest r = Req_New();
  if (!params || !data || !r) {
    std::free(params);
    std::free(data);
    Req_Delete(r);
    return -1;
  }
  Req_LockGetAccess(r, nullptr);
  // Raises the access flag, without which the serving thread could not take the request.
  Req_SetAccessUnlock(r, true);
  params->FileRef = file->FileRef;
  params->AudioDataFile = nullptr;
  // One second of one byte per channel, whole packets, at least one.
  const AudioStreamBasicDescription& f = file->FileASBD;
  const double packet = file->MaxPacketSize;
  auto size = static_cast<UInt32>(f.mSampleRate * f.mChannelsPerFrame / packet * packet);
  // A block smaller than one packet would make the packet count below zero, and nothing would ever
  // be read.
  if (size < file->MaxPacketSize) size = file->MaxPacketSize;
  params->BufferSize = size;
  // The selection's first packet, as memory playback starts.
  params->PacketOffset = static_cast<UInt64>(file->StartFrame / static_cast<SInt64>(f.mFramesPerPacket));
  // Integer division keeps the block to whole packets. At 44100 Hz stereo with 4-byte packets the
  // buffer is 88200 bytes, which is 22050 packets or half a second.
  params->PacketsToRead = params->BufferSize / file->MaxPacketSize;
  params->BytesToRead = params->PacketsToRead * file->MaxPacketSize;
  params->BufferOffset = 0;
  params->Buffer = nullptr;
  *data = AFR_Default;
  data->PrivateData = params;
  Req_SetData(r, data);
  Req_SetSelfRemove(r, false);
  Req_SetSelfDelete(r, true);
  SoundStuff_Queue(r);
  // One request fills both slots, to be consumed now and kept for later starts. Earlier contents
  // are overwritten, not deleted, so both slots must have been emptied or released before.
  conv->pReq[0] = r;
  conv->pReq[2] = r;
  return noErr;
}

// Asks for the block after r's, read through the feed's file.
void RequestNextBlock(tAudioConverterData* conv, pRequest r, const tAFR_Param* p, UInt32 maxPacketSize) {
  pRequest next = Req_Duplicate(r);
  // Slot 1 stays empty, so a later walk that ends in the same block tries again.
  if (!next) return;
  Req_LockGetAccess(next, nullptr);
  Req_SetAccessUnlock(next, true);
  tAFR_Param* np = ParamsOf(next);
  // After a read, PacketsToRead is the number really read, so the next block starts right behind
  // it: offset 0 with 22050 packets read gives 22050. The count is then set back to a full block,
  // as the copied one may have been cut by a short read.
  np->PacketOffset = p->PacketOffset + p->PacketsToRead;
  np->PacketsToRead = np->BufferSize / maxPacketSize;
  np->BytesToRead = np->PacketsToRead * maxPacketSize;
  np->BufferOffset = 0;
  np->AudioDataFile = conv->FileAudioID;
  SetStatus(next, _REQ_TO_DO);
  Req_SetID(next, 0);
  conv->pReq[1] = next;
  SoundStuff_Queue(next);
}

// Copies `remaining` bytes of the selection into the source block from the
// chain of blocks starting at slot 0. -1 after a failed block read.
OSStatus WalkBlocks(tAudioConverterData* conv, UInt32 maxPacketSize, uint8_t* to, size_t remaining) {
  size_t filled = 0;
  while (remaining > 0 && conv->pReq[0]) {
    pRequest r = conv->pReq[0];
    if (!TakeOwnership(r)) return -1;
    eRequestStatus status = _REQ_FAILED;
    tRequestID id = 0;
    Req_GetStatus(r, &status);
    Req_GetID(r, &id);
    tAFR_Param* p = ParamsOf(r);
    if (status == _REQ_PENDING) {
      // Still queued: take it back and read it here.
      SoundStuff_Withdraw(r, id);
      // Read again after the withdrawal, so that a block finished in the meantime is used as it is
      // instead of being read twice.
      Req_GetStatus(r, &status);
      if (status == _REQ_PENDING) {
        status = _REQ_TO_DO;
        SetStatus(r, _REQ_TO_DO);
      }
    }
    FreeOwnership(r);
    if (status == _REQ_TO_DO) {
      pGenericData data = nullptr;
      Req_GetData(r, &data);
      status = (data && data->Process && data->Process(data) == 0) ? _REQ_DONE : _REQ_FAILED;
      SetStatus(r, status);
    }
    if (status != _REQ_DONE || !p) {
      // The kept slot may hold the same request and must not point to it after the delete. With
      // slot 0 empty, later walks copy nothing and leave the zeroed source block silent.
      if (conv->pReq[2] == r) conv->pReq[2] = nullptr;
      Req_Delete(r);
      conv->pReq[0] = nullptr;
      return -1;
    }
    const size_t avail = p->BytesToRead > p->BufferOffset ? p->BytesToRead - p->BufferOffset : 0;
    const uint8_t* from = static_cast<const uint8_t*>(p->Buffer) + p->BufferOffset;
    // The block cannot fill the demand, so its rest is used up and the next one takes over: with
    // 1000 bytes left and 4096 wanted, 3096 come from slot 1. If slot 1 is empty the loop ends,
    // and the rest of the output stays zero.
    if (avail < remaining) {
      if (avail) std::memcpy(to + filled, from, avail);
      filled += avail;
      remaining -= avail;
      p->BufferOffset += static_cast<UInt32>(avail);
      // The kept first block survives being used up; AddFirstRequest later sets its offset back to
      // 0.
      if (r != conv->pReq[2]) Req_Delete(r);
      conv->pReq[0] = conv->pReq[1];
      conv->pReq[1] = nullptr;
      continue;
    }
    std::memcpy(to + filled, from, remaining);
    p->BufferOffset += static_cast<UInt32>(remaining);
    // Measured against the buffer size, not the bytes read: an 88200-byte block asks for its
    // successor once more than 44100 bytes are used. The slot test keeps it to one block ahead.
    if (p->BufferOffset > p->BufferSize / 2 && !conv->pReq[1]) RequestNextBlock(conv, r, p, maxPacketSize);
    break;
  }
  return noErr;
}

}  // namespace

int AFR_Process(pGenericData data) {
  if (!data || !data->PrivateData) return -1;
  auto* p = static_cast<tAFR_Param*>(data->PrivateData);
  if (p->PacketsToRead == 0) return 0;
  // Allocated on the first read, by the thread that does the reading, and kept for any further
  // read of the same request.
  if (!p->Buffer) {
    p->Buffer = std::calloc(1, p->BufferSize ? p->BufferSize : 1);
    if (!p->Buffer) return -1;
  }
  const UInt32 room = p->BufferSize > p->BufferOffset ? p->BufferSize - p->BufferOffset : 0;
  // A full buffer is a success with nothing read, and zero counts tell the consumer so.
  if (room == 0) {
    p->PacketsToRead = 0;
    p->BytesToRead = 0;
    return 0;
  }
  AudioFileID file = p->AudioDataFile;
  const bool ownFile = !file;
  // The first block is queued before the feed has opened its file, so it arrives without one and
  // opens and closes its own.
  if (ownFile && AudioFileOpen(&p->FileRef, kAudioFileReadPermission, 0, &file) != noErr) return -1;
  UInt32 bytes = p->BytesToRead < room ? p->BytesToRead : room;
  const OSStatus err = AudioFileReadPackets(file, true, &bytes, nullptr, static_cast<SInt64>(p->PacketOffset),
                                            &p->PacketsToRead, static_cast<uint8_t*>(p->Buffer) + p->BufferOffset);
  // The read call has replaced both counts with what it delivered; WalkBlocks takes BytesToRead as
  // the end of valid data.
  p->BytesToRead = bytes;
  if (ownFile) AudioFileClose(file);
  // Loaded once into a local, so clearing the observer between the test and the call cannot lead
  // to a null call. It runs after failed reads too.
  if (auto observer = g_readObserver.load()) observer(p->PacketOffset);
  return err;
}

pGenericData AFR_Duplicate(pGenericData data) {
  if (!data) return nullptr;
  auto* copy = static_cast<pGenericData>(std::malloc(sizeof(sGenericData)));
  auto* params = static_cast<tAFR_Param*>(std::malloc(sizeof(tAFR_Param)));
  if (!copy || !params) {
    std::free(copy);
    std::free(params);
    return nullptr;
  }
  *copy = *data;
  const auto* from = static_cast<const tAFR_Param*>(data->PrivateData);
  if (from) {
    *params = *from;
    if (from->Buffer) {
      // The copy gets an empty buffer of its own, since AFR_Delete frees the buffer of each
      // request and a shared one would be freed twice. The contents are not copied.
      params->Buffer = std::calloc(1, from->BufferSize ? from->BufferSize : 1);
      if (!params->Buffer) {
        std::free(copy);
        std::free(params);
        return nullptr;
      }
    }
  } else {
    std::memset(params, 0, sizeof(*params));
  }
  copy->PrivateData = params;
  return copy;
}

void AFR_Delete(pGenericData data) {
  if (!data) return;
  auto* p = static_cast<tAFR_Param*>(data->PrivateData);
  // AudioDataFile is not closed here, because it belongs to the feed and other requests may use
  // it.
  if (p) std::free(p->Buffer);
  std::free(p);
  std::free(data);
}

OSStatus AudioConverterData_AddFirstRequest(tAudioConverterData* conv, tAudioFileData* file) {
  if (AccessManager_LockGet(conv->ACDAccessMng, nullptr) != 0) return -1;
  OSStatus err = noErr;
  pRequest kept = conv->pReq[2];
  // A finished first block needs no disk access. In any other state it is withdrawn, removed from
  // the other slots, deleted and replaced by a new request.
  if (kept && StatusOf(kept) == _REQ_DONE) {
    // The first block is already read: consume it again from its start.
    ParamsOf(kept)->BufferOffset = 0;
    conv->pReq[0] = kept;
  } else {
    if (kept) {
      _removeRequests(conv->pReq, 2, 2);
      if (conv->pReq[0] == kept) conv->pReq[0] = nullptr;
      if (conv->pReq[1] == kept) conv->pReq[1] = nullptr;
      _deleteRequests(conv->pReq, 2, 2);
    }
    err = _addFirstRequest(conv, file);
  }
  AccessManager_Unlock(conv->ACDAccessMng);
  return err;
}

SInt16 AudioConverterData_Reset(tAudioConverterData* conv) {
  if (AccessManager_LockGet(conv->ACDAccessMng, nullptr) != 0) return -1;
  _removeRequests(conv->pReq, 0, 1);
  // Takes the kept block out of the range to be deleted, so the next start can use it again.
  if (conv->pReq[0] == conv->pReq[2]) conv->pReq[0] = nullptr;
  _deleteRequests(conv->pReq, 0, 1);
  conv->PacketOffset = 0;
  conv->ByteOffset = 0;
  conv->Done.store(false);
  // Frames the rate converter still holds belong to the last start.
  if (conv->Converter) AudioConverterReset(conv->Converter);
  AccessManager_Unlock(conv->ACDAccessMng);
  return 0;
}

void AudioConverterData_Stop(tAudioConverterData* conv) {
  if (AccessManager_LockGet(conv->ACDAccessMng, nullptr) != 0) return;
  // When the selection has run out, Done is already set and the file closed, so there is nothing
  // left to do. Setting Done makes the input callback deliver no more packets.
  if (!conv->Done.load()) {
    conv->Done.store(true);
    _closeFeedFile(conv);
  }
  AccessManager_Unlock(conv->ACDAccessMng);
}

void _releaseAudioConverterData(tAudioConverterData* conv) {
  if (!conv->ACDAccessMng || AccessManager_LockGet(conv->ACDAccessMng, nullptr) != 0) return;
  // Covers all three slots and comes before the close, since blocks in slots 0 and 1 may be
  // reading through the feed's file.
  _removeRequests(conv->pReq, 0, 2);
  _deleteRequests(conv->pReq, 0, 2);
  if (conv->FileAudioID) AudioFileClose(conv->FileAudioID);
  conv->FileAudioID = nullptr;
  std::free(conv->SourceBuffer);
  conv->SourceBuffer = nullptr;
  AccessManager_Unlock(conv->ACDAccessMng);
}

OSStatus _myRenderProc_FromDisk(void* inRefCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                                UInt32 inNumberFrames, AudioBufferList* ioData) {
  auto* pSD = static_cast<pSoundData>(inRefCon);
  if (!pSD->TheAudioUnit.OutputUnit || !pSD->TheAudioConverter.Converter) return noErr;
  // The converter counts its output in packets, and in the unit's linear PCM format one packet is
  // one frame.
  UInt32 packets = inNumberFrames;
  const OSStatus err = AudioConverterFillComplexBuffer(pSD->TheAudioConverter.Converter,
                                                       _myACComplexInputProc_AsyncFromDisk, pSD, &packets, ioData,
                                                       nullptr);
  if (err != noErr) SD_REPORT(err);
  return err;
}

OSStatus _myACComplexInputProc_AsyncFromDisk(AudioConverterRef, UInt32* ioNumberDataPackets,
                                             AudioBufferList* ioData, AudioStreamPacketDescription**,
                                             void* inUserData) {
  auto* pSD = static_cast<pSoundData>(inUserData);
  tAudioConverterData* conv = &pSD->TheAudioConverter;
  const tAudioFileData* file = &pSD->TheAudioFile;
  AudioBuffer& out = ioData->mBuffers[0];
  out.mData = nullptr;
  out.mDataByteSize = 0;
  OSStatus result = noErr;
  if (AccessManager_LockGet(conv->ACDAccessMng, nullptr) == 0) {
    // The converter may use the last call's data until it asks again, so the block is freed here
    // and not when it was handed out.
    std::free(conv->SourceBuffer);
    conv->SourceBuffer = nullptr;
    if (conv->Done.load() && conv->FileAudioID) _closeFeedFile(conv);
    const UInt32 n = *ioNumberDataPackets;
    if (n > 0) {
      if (!conv->Done.load()) {
        const size_t bytes = size_t{n} * file->MaxPacketSize;
        conv->SourceBuffer = std::calloc(1, bytes ? bytes : 1);
        if (conv->SourceBuffer) {
          out.mData = conv->SourceBuffer;
          out.mDataByteSize = static_cast<UInt32>(bytes);
          const SInt64 total = (file->EndFrame - file->StartFrame + 1) / file->FileASBD.mFramesPerPacket;
          const auto fed = static_cast<SInt64>(conv->PacketOffset);
          SInt64 k = n;
          // Cuts the demand at the end of the selection. With 1000 packets in total, 900 fed and
          // 512 wanted, k is 100, and the other 412 packets of the buffer stay silent.
          if (fed + k > total) k = total > fed ? total - fed : 0;
          if (k == 0) {
            // This call still delivers its zeroed buffer; from the next one on, Done leads to zero
            // packets.
            conv->Done.store(true);
            _closeFeedFile(conv);
          } else {
            if (!conv->FileAudioID) {
              const OSStatus err =
                  AudioFileOpen(&file->FileRef, kAudioFileReadPermission, 0, &conv->FileAudioID);
              if (err != noErr) {
                conv->FileAudioID = nullptr;
                SD_REPORT(err);
                AccessManager_Unlock(conv->ACDAccessMng);
                return err;
              }
            }
            result = WalkBlocks(conv, file->MaxPacketSize, static_cast<uint8_t*>(conv->SourceBuffer),
                                static_cast<size_t>(k) * file->MaxPacketSize);
            conv->PacketOffset += static_cast<UInt64>(k);
          }
        }
      }
      // Set by the first request for data since the field was last zero, so it marks when the
      // converter began to pull.
      if (pSD->PlayStartTime.load() == 0) pSD->PlayStartTime.store(GetMillisecs());
    }
    AccessManager_Unlock(conv->ACDAccessMng);
  }
  // Zero packets without an error mean end of input to the converter, which then stays ended until
  // Reset calls AudioConverterReset.
  if (out.mDataByteSize == 0) *ioNumberDataPackets = 0;
  return result;
}

namespace disk_feed_test {
void SetReadObserver(void (*observer)(UInt64)) { g_readObserver.store(observer); }
}  // namespace disk_feed_test
