// Key sequences while they show: the keyboard device is asked to collect
// typed characters from a sequence's play to its clear, and sends each one
// back ('sqch'), which is typed into every showing sequence's record.
#include <cstring>

#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "stimuli/screen/document/DocStim.h"
#include "stimuli/screen/window/ExperimentWindow.h"

infstr keySeqList = nullptr;

namespace {

constexpr SInt32 kKeyboard = 'KEY ';

SInt32 Entries() { return keySeqList ? inflength(keySeqList) / 2 : 0; }

SInt16 Entry(SInt32 i) {
  SInt16 ref = 0;
  std::memcpy(&ref, inftext(keySeqList) + 2 * i, sizeof ref);
  return ref;
}

// A missing keyboard device only means no characters arrive.
void TellKeyboard(SInt32 msg) {
  if (IsQORXUnpurged(kKeyboard)) SendQORXInGroup(kKeyboard, 0, 1, msg, 0, nullptr);
}

}  // namespace

void KeySeqStart(SInt32 refNum) {
  if (!keySeqList) keySeqList = newinfstr(10);
  TellKeyboard(kKeyStartSequence);
  if (keySeqList) infaddint(keySeqList, static_cast<short>(refNum));
}

void KeySeqEnd(SInt32 refNum) {
  if (!keySeqList) {
    AssertFailure("keySeqList", __LINE__, __FILE__);
    return;
  }
  SInt32 at = -1;
  for (SInt32 i = 0; i < Entries() && at < 0; ++i)
    if (Entry(i) == static_cast<SInt16>(refNum)) at = i;
  if (at < 0) {
    // Nothing of this sequence was started, so the keyboard is not told.
    AssertFailure("found", __LINE__, __FILE__);
    return;
  }
  infrmveseg(keySeqList, 2 * at, 2);
  TellKeyboard(kKeyEndSequence);
  if (Entries() == 0) clean_up_keyseqs();
}

// Two showing events that share a record are listed twice; the record
// takes each character once.
void AddKeySeq(SInt16 count, const char* keys) {
  if (!keySeqList || count <= 0 || !keys) return;
  for (SInt32 i = 0; i < Entries(); ++i) {
    const SInt16 ref = Entry(i);
    bool earlier = false;
    for (SInt32 j = 0; j < i && !earlier; ++j) earlier = Entry(j) == ref;
    if (!earlier) UpdateKeySeq(ref, count, keys);
  }
}

void UpdateKeySeq(SInt16 ref, SInt16 count, const char* c) {
  const DocandAttribsPair* pair = DocPair(ref);
  if (!pair || !pair->te) return;
  TEHandle te = pair->te;
  for (SInt16 i = 0; i < count; ++i) TEKey(static_cast<unsigned char>(c[i]), te);
  PortSwitch port((**te).inPort);
  RefreshPort();
}

void clean_up_keyseqs() {
  if (keySeqList) tossinfstr(keySeqList);
  keySeqList = nullptr;
}
