// The sound device's section of a compiled experiment file: the input
// read by 'Ordb''s reader inside a shelter, as a run reads it.
//
// Checked: a section is either refused with one of the reader's messages
// or read whole, every text index of what was read names a text, and what
// was read writes back to a section that reads again to the same bytes;
// every list is released again.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "stimuli/sound/SoundODEV.h"
#include "support/FuzzSupport.h"

namespace {

std::vector<std::string> messages;

short Answer(short*, char*, short, char* text) {
  messages.push_back(text ? text : "");
  return 1;
}

bool Ready() {
  static const bool ready = [] {
    fuzz::UseDesktop();
    const std::string rsrc = std::string(MENTOVA_FUZZ_BUILD_DIR) + "/Mentova.rsrc";
    if (OpenResFilePath(rsrc.c_str(), fsRdPerm) <= 0) {
      fprintf(stderr, "sound_section: %s was not built\n", rsrc.c_str());
      return false;
    }
    LoadStringConstants();
    MsgPrintStartHook = &Answer;
    DoCancelProc = DoCancelStack;
    return true;
  }();
  return ready;
}

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "sound_section: %s\n", what);
  abort();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Known(const std::string& text) {
  return text == "Incompatible Run File Version {SND15}" ||
         (text.rfind("Unable to find sound file: ", 0) == 0 && EndsWith(text, " {SND03}")) ||
         text.find("fread") != std::string::npos || text.rfind("Not enough memory", 0) == 0 ||
         text.rfind("Memory error", 0) == 0;
}

// Reads a section from `f`; true when it completed.
bool Read(FILE* f) {
  InitShelter();
  try {
    Sound_QuickRead(f);
    KillShelter(SHELTER_COMPLETED);
    return true;
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
    return false;
  }
}

std::vector<uint8_t> Written() {
  std::vector<uint8_t> out;
  FILE* f = std::tmpfile();
  if (!f) return out;
  Sound_QuickWrite(f);
  std::fflush(f);
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

bool Fits(SInt16 index) { return index == -1 || (index >= 0 && index < Sound_StringList->count); }

void CheckLists() {
  for (SInt16 i = 0; i < Sound_StimulusList->count; ++i) {
    const auto* s = static_cast<const Sound_t*>(GetFromList(Sound_StimulusList, i));
    if (!Fits(s->filename) || !Fits(s->Label)) Fault("a stimulus names no text");
    if (s->sound || s->cues || s->pSoundData) Fault("a run-time reference was read");
  }
  for (SInt16 i = 0; i < Sound_AttributesList->count; ++i) {
    const auto* a = static_cast<const SoundAttributes*>(GetFromList(Sound_AttributesList, i));
    if (!Fits(a->attribs_label)) Fault("a set names no text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  FILE* f = std::tmpfile();
  if (!f) return 0;
  if (size > 0 && std::fwrite(data, 1, size, f) != size) {
    std::fclose(f);
    return 0;
  }
  std::rewind(f);
  messages.clear();
  sound_test::ResetSoundODEV();
  Sound_MakeLists();
  const bool read = Read(f);
  std::fclose(f);
  for (const std::string& m : messages)
    if (!Known(m)) Fault(("an unexpected message: " + m).c_str());
  if (read && messages.empty()) {
    CheckLists();
    const std::vector<uint8_t> once = Written();
    FILE* again = std::tmpfile();
    if (again) {
      std::fwrite(once.data(), 1, once.size(), again);
      std::rewind(again);
      if (!Read(again) || !messages.empty()) Fault("a section written from what was read is refused");
      std::fclose(again);
      if (Written() != once) Fault("a section does not read back to the same bytes");
    }
  } else if (!read && messages.empty()) {
    Fault("a refusal without a message");
  }
  sound_test::ResetSoundODEV();
  return 0;
}
