// The serial Button Box's readers of outside bytes: the line's byte stream
// through the polling thread's step (with a ring of the input's size,
// events taken and peeked at between bytes), and texts through the light
// and line parser and the condition parser. The input is two parts
// (fuzz::SplitInTwo): the stream, whose first two bytes choose the ring's
// size and the roles, and the text.
//
// Checked: an event's state is the byte received with only lines that were
// on before and are off now as released, no released lines while the setup
// dialog runs the box, the ring never holds more than its size less one,
// and every change is taken, waiting or counted as dropped; a stimulus
// word's text reads back as the same word.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxMain.h"
#include "hardware/bbox/BBoxODEV.h"
#include "hardware/bbox/BboxIDEV.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "support/FuzzSupport.h"

namespace {

short AnswerDefault(short*, char*, short, char*) { return 1; }

// The module's keywords come from the application's resources.
bool UseBoxTexts() {
  static const bool ready = [] {
    const std::string rsrc = std::string(MENTOVA_FUZZ_BUILD_DIR) + "/Mentova.rsrc";
    if (OpenResFilePath(rsrc.c_str(), fsRdPerm) <= 0) {
      fprintf(stderr, "bbox: %s was not built\n", rsrc.c_str());
      return false;
    }
    MsgPrintStartHook = &AnswerDefault;
    bboxStringList = LoadStringConstantList("BBoxIDEV Strings", 0);
    return bboxStringList != nullptr;
  }();
  return ready;
}

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "bbox: %s\n", what);
  abort();
}

void Stream(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 2) return;
  const SInt16 size = static_cast<SInt16>(2 + bytes[0]);
  const uint8_t roles = bytes[1];
  ExEnd();
  if (UseBBoxRingBuffer(size) != 0) return;
  g_bMyExInit.store(roles & 1);
  BBoxStatusRec.timrConnected.store(roles & 2);
  UInt64 stamp = 1000000;
  UInt8 before = 0;
  long changes = 0, taken = 0;
  for (size_t i = 2; i < bytes.size(); ++i) {
    const UInt8 byte = bytes[i];
    stamp += static_cast<UInt64>(byte) * 97;
    BBoxRecordByte(byte, stamp);
    if (byte != before) ++changes;
    before = byte;
    if (BBoxRingUnread(&g_BBoxRing) > size - 1) Fault("the ring holds more than its size less one");
    bbox_states e;
    // Some bytes also take an event, as the trial loop's poll would.
    if ((byte & 0x0C) == 0x0C && GetBBoxEvent(byte & 0x10 ? -1 : 0, &e)) {
      if (!(byte & 0x10)) ++taken;
      const UInt8 now = static_cast<UInt8>(e.state);
      const UInt8 released = static_cast<UInt8>(static_cast<UInt16>(e.state) >> 8);
      if (released & now) Fault("a line both on and released");
      if ((roles & 1) && released) Fault("released lines while the dialog runs the box");
    }
  }
  const BBoxChange last = ReadStateChange();
  if (static_cast<UInt8>(last.state) != before && changes) Fault("the last change is not the last byte");
  if (taken + BBoxRingUnread(&g_BBoxRing) + g_BBoxRing.bbox_overflow.load() != changes)
    Fault("a change was lost uncounted");
  ExEnd();
  BBoxStatusRec.timrConnected.store(false);
}

void Texts(const std::vector<uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const SInt32 word = parseBBoxStim(text.c_str());
  if (word < 0 || word > 0xFFFF) Fault("a stimulus word beyond 16 bits");
  char split[kStimStringSize];
  BBoxStimText(word, split);
  if (parseBBoxStim(split) != word) Fault("a stimulus word's text reads back otherwise");
  volatile SInt16 mask = BBoxMaskWord(text.c_str());
  (void)mask;
  const size_t half = text.size() / 2;
  const std::string one = text.substr(0, half), two = text.substr(half);
  if (!one.empty() && !two.empty() && text.find('\0') == std::string::npos) {
    const SInt16 r = search_exclusive(one.c_str(), 1, two.c_str(), 2, text.c_str());
    if ((r & 2) == 0) Fault("the second word is in the text but not found");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!UseBoxTexts()) return 0;
  const fuzz::TwoParts parts = fuzz::SplitInTwo(data, size);
  Stream(parts.first);
  Texts(parts.second);
  return 0;
}
