// The sound output device ("SoundLabel", 'SNDo') and its input face
// ("Sound", 'SNDi'): stimuli, attribute sets and pairs, the texts they
// name, the time queue that the input face reads, and the three playback
// roads (the audio engine, the classic road, the speech road).
//
// Files: SoundODEV.cpp (the main, connecting, errors), SoundAlloc.cpp
// (stimuli, sets, pairs, reference numbers), SoundQueue.cpp (the time
// queue), SoundLoad.cpp (loading, playing, releasing on each road),
// SoundLabels.cpp (labels and regions of sound files, opening them),
// SoundIDEV.cpp (the input face), SoundRecords.cpp (the stored stimulus
// and attribute records), SoundReadWrite.cpp (the compiled-file section
// and the readable dump of the sets).
#pragma once

#include <cstdio>

#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/speech/SpeechSynthesis.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/QORX.h"
#include "stimuli/sound/SoundData.h"

struct CuePoint {
  SInt32 time;  // milliseconds from the start of the sound
  SInt16 name;  // text index
};

struct Sound_t {
  SInt16 filename;  // text index, -1 none
  FileRec file;
  OSType fileType;  // '????' before the type check
  SInt16 Label;     // text index of the label, region or word, -1 none
  SInt32 durMsec;   // -1 while not known
  Handle sound;     // classic road: the loaded sound; speech road: a nonzero mark
  ZYMList cues;     // of CuePoint
  sSoundData* pSoundData;
};

struct SoundAttributes {
  SInt16 attribs_label;  // text index of the set's name, -1 unnamed
  SInt16 volume;         // 0-255, -1 absent (plays at 255)
  SInt16 rate;           // shown only, never played
  SInt32 channel_init;   // 0 both, 2 left, 3 right, 128 parallel
  UInt16 keep_sound : 1;
  UInt16 play_from_disk : 1;
};

struct SoundandAttribsPair {
  SInt16 stim;
  SInt16 attribs;
  SpeechChannel channel;  // speech road only
  UInt16 playing : 1;
};

enum : SInt16 { CUE = 0, END = 1 };

struct SoundTimeItem {
  SInt32 time;  // milliseconds from the start of the sound
  SInt16 name;  // text index
  SInt16 type;  // CUE or END
  SInt16 pair;
  SoundTimeItem* next;
  SoundTimeItem* prev;
};

// A condition of the input face: a sound's end (name: the stimulus's
// label or file text, -1 until its first action binds it) or a cue.
struct SoundMask {
  SInt16 name;  // text index
  SInt16 type;  // CUE or END
  ZYMList actions;  // of Ptr, the run-time's action references
};

// The input face's data record: the time of the last end it reported.
// No field is printed.
struct sound_states {
  SInt32 time;
};

struct PlainTalkInfo {
  SInt16 name;  // text index of the word played last, -1 none
};

// Channel codes of `channel_init`.
enum : SInt32 {
  SOUND_CHANNEL_BOTH = 0,
  SOUND_CHANNEL_LEFT = 2,
  SOUND_CHANNEL_RIGHT = 3,
  SOUND_CHANNEL_PARALLEL = 128,
};

// Label lookups.
enum : SInt16 {
  kLabelResourceMissing = -192,
  kLabelNotFound = -4008,
};

// ---- Module state ----------------------------------------------------------------

extern ZYMList Sound_StimulusList;
extern ZYMList Sound_AttributesList;
extern ZYMList Sound_PairList;
extern ZYMList Sound_StringList;
extern ZYMList Sound_ResFileList;
extern SoundTimeItem* queueHead;

extern Boolean use_plaintalk;
extern Boolean useSys6;
extern Boolean sound_debug;
extern SInt32 SndMgrVersion;

extern FILE* SoundFP;
extern const UInt32 Rates[4];
extern SInt16 PlainTalk_voicesCnt;
extern SInt16 PlainTalk_voicesIndex;
extern PlainTalkInfo plainTalkInfo;

// ---- The device (SoundODEV.cpp) ----------------------------------------------------

// The device's main, of the form of `QORXMain`; bound to the "SoundLabel"
// registration at start-up (`InstallStimuliHooks`).
SInt16 SoundODEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Through Sound Manager Error with `control`; a context text is appended
// after two carriage returns.
void SoundODEVError(const char* msg, SInt16 icon, unsigned short control, const char* context);
constexpr unsigned short kSoundErrorFlags = 36;  // Cancel only
SInt32 soundmgr_version();

// ---- Stimuli, sets and pairs (SoundAlloc.cpp) -----------------------------------------

SInt16 soundcmp(const void* item, const void* stored);
SInt16 sndpaircmp(const void* item, const void* stored);
void Sound_MakeLists();
void Sound_KillLists();
void Sound_SetUpDefaultStim(Sound_t* stim);
void Sound_SetUpDefaultAttribs(SoundAttributes* attribs);
SInt16 Sound_AddString(const char* text);  // -1 for none
const char* Sound_String(SInt16 index);    // "" for none
SInt16 sound_get_named_attribs_index(const char* name);
void Sound_StimAttribAlloc(ODEVparams* params);
SInt16 Sound_AttribAlloc(Ptr attribList, SoundAttributes* attribs);
void Sound_CheckFileType(Sound_t* sound);
SInt32 AddStimAndAttribs(const Sound_t* stimulus, const SoundAttributes* attrib_set);
void Sound_SplitStimRefNum(ODEVparams* params);
void Sound_MakeStimRefNum(ODEVparams* params);
void Sound_NewStimOldAttribs(ODEVparams* params);
// The pair of a reference number, its stimulus and its set (null for
// none); a reference number naming no pair is reported (SND98) and null
// answered.
SoundandAttribsPair* Sound_Pair(SInt32 refNum);
Sound_t* Sound_StimOf(const SoundandAttribsPair* pair);
SoundAttributes* Sound_SetOf(const SoundandAttribsPair* pair);

// ---- The time queue (SoundQueue.cpp) ---------------------------------------------------

SoundTimeItem* addQueueItem(SInt32 time, SInt16 name, SInt16 type, SInt16 pair);
void removeQueueItem(SoundTimeItem* item);
void Sound_EmptyQueue();

// ---- Roads (SoundLoad.cpp) -----------------------------------------------------------

void playSoundStim(OPlayParams* params);
void clearSoundStim(OClearParams* params);
SInt16 useSystem6();
void init_PlainTalk();
void LoadSound(SInt32 refNum, SInt32* duration);
SInt16 PlaySound(SoundandAttribsPair* pair, SInt32* actualTime);
SInt16 PlaySound6(SoundandAttribsPair* pair, SInt32* actualTime);
SInt16 PlayPlainTalk(SoundandAttribsPair* pair, SInt32* actualTime);
void clear_sound(SoundandAttribsPair* pair);
SInt16 GetSoundStartTime(SoundandAttribsPair* pair, SInt32* time);
void SoundCleanUp(SoundandAttribsPair* pair);
void CloseSound(SInt16 closeFiles);
void close_ResFiles();
SInt16 LoadSoundData(Sound_t* Sound, SInt64 Start, SInt64 End, const SoundAttributes* attribs, SInt32* duration);
SInt16 PlaySoundData(Sound_t* Sound, const SoundAttributes* attribs);
SInt16 GetPlayStartTime(Sound_t* Sound, SInt32* time);
eChannelMap _ChannelValue(SInt32 channelmap);

// ---- Sound files (SoundLabels.cpp) ------------------------------------------------------

// Opens the stimulus's data fork as SoundFP and its resource fork (added to
// Sound_ResFileList); false after reporting SND02.
bool GetSoundFile(Sound_t* Sound);
bool GetSoundFileSD(Sound_t* Sound);
// Frame bounds of a label; 0, or kLabelResourceMissing / kLabelNotFound,
// or a positive SND code for a record that lies outside its resource or
// the data fork (reported by the caller as SND04 or SND05).
SInt16 LabelBoundsSD(const char* label, SInt64* Start, SInt64* End, SInt32 sampleSize, SInt32 channels);
SInt16 LabelBounds(const char* label, SInt64* Start, SInt64* End, SInt32 sampleSize, SInt32 channels,
                   OSType fileType);
// The bytes of the open data fork.
SInt64 SoundDataForkLength();
// 'STR ' 1000-1002 of the open Sound Designer II file as a positive
// number; 0 when missing or not one.
SInt32 SoundDesignerValue(SInt16 id);
// The rate code of the open SoundEdit file's 'INFO' 1000; 0 when missing.
SInt16 SoundEditRateCode();
// The full POSIX path of a stimulus's file; false when it cannot be built.
bool SoundFullPath(const Sound_t* Sound, char** path);

// ---- The input face (SoundIDEV.cpp) ---------------------------------------------------

extern ZYMList SoundMaskList;
extern Handle SoundDataTemplate;
extern sound_states LastSoundState;

CodeFuncPair* SoundIDEVTable();
// 0 when both masks have the same name index and type.
SInt16 compareSoundMasks(const void* item, const void* stored);

// ---- Compiled-file section and readable dump (SoundReadWrite.cpp) --------------------

// Stored records: field by field, big-endian (SoundRecords.cpp).
constexpr SInt16 kSoundStimRecordSize = 527;
constexpr SInt16 kSoundAttribRecordSize = 11;
void PutSoundStimRecord(const Sound_t* stim, unsigned char* out);
// The run-time references of the result are none.
void GetSoundStimRecord(const unsigned char* in, Sound_t* stim);
void PutSoundAttribRecord(const SoundAttributes* set, unsigned char* out);
void GetSoundAttribRecord(const unsigned char* in, SoundAttributes* set);

// 'Owtb': the section at the stream's position.
void Sound_QuickWrite(FILE* f);
// 'Ordb': reads the section at the stream's position and replaces the
// stimulus, attribute and text lists. A section of another version, a
// length or record that does not fit, or a text index outside the text
// list is reported (SND15) and cancels the run, the lists unchanged.
void Sound_QuickRead(FILE* f);
// One length-prefixed list archive; false when a write fell short.
bool Sound_WriteListToDisk(FILE* f, ZYMList List);
// One length-prefixed archive of any kind into a new list in `*List`;
// false (nothing made) when the length passes the stream's end or the
// archive does not fill its length exactly or is damaged.
bool Sound_ReadListFromDisk(FILE* f, ZYMList* List);
// 'Owtt'.
void WriteAttributeSets(FILE* outfile);
void write_attributes(SInt16 index, FILE* outfile);

namespace sound_test {
// Forgets every list, the queue, the masks, the flags and the open files.
void ResetSoundODEV();
// Replaces the speech service's busy answer (null: the service's own).
void UseSpeechBusy(SInt16 (*busy)());
void ForgetSoundMasks();
}  // namespace sound_test
