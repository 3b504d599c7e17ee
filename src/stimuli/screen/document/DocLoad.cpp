// Loading, drawing and unloading documents, paragraphs and key sequences:
// the text (a file's whole content, or the stimulus text) goes into a
// styled record laid out in the port inset by a margin, with the set's
// style and then the inline markers; drawing updates the laid-out record
// into the window or a paste board's world.
//
// Every report is made with nothing held, so a cancel that unwinds from
// it leaves no open file or block behind.
#include <cstdio>
#include <cstring>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/port/Port.h"
#include "runtime/experiment/DocumentStyles.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/document/DocStim.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"

namespace {

constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;
size_t g_cutNextRead = 0;

void Report(const char* format, const char* name) {
  std::snprintf(err_msg, sizeof err_msg, format, name);
  ScreenODEVError(err_msg, 0, kCancelOnly, nullptr);
}

// CR, LF and CR LF all become CR, as the record breaks lines at CR.
SInt32 ToCRLineEnds(char* text, SInt32 length) {
  SInt32 out = 0;
  for (SInt32 i = 0; i < length; ++i) {
    if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') continue;
    text[out++] = text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

// The whole file of `stim` in a new block, its length in `*length`; null
// after a report.
Ptr ReadDocument(const DocStim& stim, SInt32* length) {
  char name[kFileStrSize];
  FileRec2Str(name, &stim.file, 0);
  if (!name[0]) std::snprintf(name, sizeof name, "NULL");
  FILE* f = Fopen(&stim.file, "rb");
  long size = -1;
  if (f && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (!f || size < 0 || size > 0x7FFFFFFF || std::fseek(f, 0, SEEK_SET) != 0) {
    if (f) std::fclose(f);
    Report("Unable to open document %s {SCR20}", name);
    return nullptr;
  }
  Ptr text = Malloc(static_cast<SInt32>(size > 0 ? size : 1));
  if (!text) {
    std::fclose(f);
    Report("Not enough memory available to keep document \"%s\" in memory. {SCR27}", name);
    return nullptr;
  }
  size_t want = static_cast<size_t>(size);
  if (g_cutNextRead) {
    want = want > g_cutNextRead ? want - g_cutNextRead : 0;
    g_cutNextRead = 0;
  }
  const size_t got = std::fread(text, 1, want, f);
  std::fclose(f);
  // A file that shrank or failed under the read is refused whole.
  if (got != static_cast<size_t>(size)) {
    Free(text);
    Report("Unable to open document %s {SCR20}", name);
    return nullptr;
  }
  *length = ToCRLineEnds(text, static_cast<SInt32>(size));
  return text;
}

RGBColor SetColor(const TextAttributes& set) {
  return set.default_color ? ExperimentWindow.defaultColor : set.color;
}

}  // namespace

SInt16 DocInset(SInt16 length) { return length >= 420 ? SInt16{20} : static_cast<SInt16>(length / 20); }

void LoadDocStimulus(SInt32 refNum) {
  const DocandAttribsPair* pair = DocPair(refNum);
  if (!pair || pair->te) return;
  const DocStim* found = DocStimOf(pair);
  const TextAttributes* foundSet = DocSet(pair);
  const StimPortType* port = foundSet ? StimPort(foundSet->port) : nullptr;
  if (!found || !port) return;
  const DocStim stim = *found;
  const TextAttributes set = *foundSet;
  Rect r = port->rect;

  Ptr block = nullptr;
  const char* text = nullptr;
  SInt32 length = 0;
  if (stim.label_as_text) {
    text = DocLabel(&stim);
    length = static_cast<SInt32>(std::strlen(text));
  } else {
    block = ReadDocument(stim, &length);
    if (!block) return;
    text = block;
  }

  const SInt16 h = DocInset(static_cast<SInt16>(r.right - r.left));
  const SInt16 v = DocInset(static_cast<SInt16>(r.bottom - r.top));
  r.left = static_cast<SInt16>(r.left + h);
  r.right = static_cast<SInt16>(r.right - h);
  r.top = static_cast<SInt16>(r.top + v);
  r.bottom = static_cast<SInt16>(r.bottom - v);
  TEHandle te = nullptr;
  {
    PortSwitch port(ExperimentWindow.window);
    te = TEStyleNew(&r, &r);
  }
  if (!te) {
    if (block) Free(block);
    ScreenODEVError("Error allocating TextEdit Record for Document or Paragraph. {SCR28}", 0, kCancelOnly, nullptr);
    return;
  }
  // Inactive: selecting the whole text to style or colour it draws no
  // highlight, and no caret ever shows.
  TEDeactivate(te);
  TESetText(text, length, te);
  if (block) Free(block);

  TextStyle style;
  style.tsFont = set.font;
  style.tsFace = set.face;
  style.tsSize = set.size;
  style.tsColor = SetColor(set);
  TESetSelect(0, kTEMaxLength, te);
  TESetStyle(doFont + doFace + doSize + doColor, &style, false, te);
  DocumentStyles(te);
  TECalText(te);
  // The lists did not change since the look-up: no report was made.
  if (DocandAttribsPair* again = DocPair(refNum)) again->te = te;
}

void UnloadDocStimulus(SInt32 refNum) {
  DocandAttribsPair* pair = DocPair(refNum);
  if (!pair || !pair->te) return;
  TEDispose(pair->te);
  pair->te = nullptr;
}

void DrawDocStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle, SInt32* act_start, SInt16) {
  // A pair made by 'Omks' or 'Onsa' may be shown without 'Olod'.
  if (DocPair(refNum) && !DocPair(refNum)->te) LoadDocStimulus(refNum);
  const DocandAttribsPair* pair = DocPair(refNum);
  const TextAttributes* set = DocSet(pair);
  if (!pair || !pair->te || !set) {
    if (act_start) *act_start = static_cast<SInt32>(GetMillisecs());
    return;
  }
  TEHandle te = pair->te;
  GWorldSwitch saved;
  GrafPtr recordPort = (**te).inPort;
  if (gWorld) {
    SetGWorld(gWorld, nullptr);
    (**te).inPort = gWorld;
  } else if (ExperimentWindow.window) {
    SetPort(ExperimentWindow.window);
  }
  TextStyle style;
  style.tsColor = SetColor(*set);
  TESetSelect(0, kTEMaxLength, te);
  TESetStyle(doColor, &style, false, te);
  const Rect bounds = ExperimentWindow.window ? ExperimentWindow.window->portRect : (**te).viewRect;
  TEUpdate(&bounds, te);
  if (!gWorld) RefreshPort();
  if (act_start) *act_start = static_cast<SInt32>(GetMillisecs());
  TESetSelect((**te).teLength, (**te).teLength, te);
  if (gWorld) (**te).inPort = recordPort;
}

namespace doc_test {
void CutNextRead(size_t cut) { g_cutNextRead = cut; }
}  // namespace doc_test
