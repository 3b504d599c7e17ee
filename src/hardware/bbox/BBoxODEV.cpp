// The serial Button Box's output device: stimulus words from texts and
// back, showing and clearing.
#include "hardware/bbox/BBoxODEV.h"

#include <cstdio>
#include <cstring>

#include "foundations/messages/Messages.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxMain.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Turns stimulus texts into 16-bit words, and shows or clears such a word on the box.
// BBoxODEVAlloc, BBoxMakeStimRefNum and BBoxNewStimOldAttribs each take a text from a different
// source and store the parsed word in refNum. BBoxPlayStim and BBoxClearStim work from that word
// alone, sending its two bytes to ExOutput with opposite modes. BBoxStimText goes the other way,
// from word to text.
char defaultDuration[] = "500";

void OneStimulusOnly(SInt32 count) {
  char text[256];
  std::snprintf(text, sizeof text, "Button box events take only one stimulus. %d specified.{BB15}",
                static_cast<int>(count));
  MsgPrint("Button Box Output Error", 0, text, kBBoxReportFlags, LogFP);
}

// The first text of a list of stimulus texts, or null.
const char* FirstText(ZYMList content) {
  if (!content || content->count < 1) return nullptr;
  void* item = GetFromList(content, 0);
  // With LIST_FLAG_CSTRINGS the item is the text's own characters; otherwise it holds a pointer to
  // them and needs one more step.
  if (content->flags & LIST_FLAG_CSTRINGS) return static_cast<const char*>(item);
  return *static_cast<const char* const*>(item);
}

void Output(SInt16 line, SInt16 mode) {
  if (ExOutput(line, mode) != 0) AssertFailure("!err", __LINE__, __FILE__);
}

}  // namespace

SInt16 BBoxODEVConnect(SInt16, void* params, SInt32) {
  auto* p = static_cast<OConnectParams*>(params);
  p->default_dur = defaultDuration;
  p->handles_own_dur = 0;
  SysEnvirons(2, &VelmarEnv.theWorld);
  GetBBoxExpAttribs(p->exp_attribs);
  return 1;
}

SInt16 BBoxODEVDisconnect(SInt16, void*, SInt32) { return 1; }

SInt16 BBoxODEVAlloc(SInt16, void* params, SInt32) {
  auto* p = static_cast<OAllocParams*>(params);
  // The report does not end the call: with two stimuli the first is used, with none refNum becomes
  // 0.
  if (p->count != 1) OneStimulusOnly(p->count);
  const char* text = p->count > 0 ? get_stim_value(p->values, 0) : nullptr;
  p->refNum = text ? parseBBoxStim(text) : 0;
  return 1;
}

SInt16 BBoxMakeStimRefNum(SInt16, void* params, SInt32) {
  auto* p = static_cast<OMakeStimRefNumParams*>(params);
  p->refNum = parseBBoxStim(p->string);
  return 1;
}

SInt16 BBoxNewStimOldAttribs(SInt16, void* params, SInt32) {
  auto* p = static_cast<ONewStimOldAttribsParams*>(params);
  const SInt16 count = p->content ? p->content->count : 0;
  if (count != 1) OneStimulusOnly(count);
  const char* text = FirstText(p->content);
  p->refNum = text ? parseBBoxStim(text) : 0;
  return 1;
}

void BBoxStimText(SInt32 refNum, char* out) {
  static const struct {
    const char* name;
    UInt16 bit;
  } lights[] = {{"LIGHT1", 0x0001},     {"LIGHT2", 0x0002},     {"LIGHT3", 0x0004},
                {"LIGHT1_OFF", 0x0100}, {"LIGHT2_OFF", 0x0200}, {"LIGHT3_OFF", 0x0400}};
  // 0x0801 gives LIGHT1 for bit 0x0001, then the rest, 0x0800, as a number: LIGHT1+2048, which
  // parseBBoxStim reads back as 0x0801. A word of 0 gives an empty text.
  UInt16 left = static_cast<UInt16>(refNum);
  size_t n = 0;
  out[0] = 0;
  for (const auto& l : lights) {
    if (!(left & l.bit)) continue;
    n += static_cast<size_t>(std::snprintf(out + n, kStimStringSize - n, "%s%s", n ? "+" : "", l.name));
    left = static_cast<UInt16>(left & ~l.bit);
  }
  if (left) std::snprintf(out + n, kStimStringSize - n, "%s%d", n ? "+" : "", static_cast<int>(left));
}

SInt16 BBoxSplitStimRefNum(SInt16, void* params, SInt32) {
  auto* p = static_cast<OSplitStimRefNumParams*>(params);
  if (p->string) BBoxStimText(p->refNum, p->string);
  return 1;
}

// For 0x0801 this sets 0x01, then clears 0x08. The onset is taken after both outputs, and a line
// named in both bytes ends up off.
void BBoxPlayStim(OPlayParams* params) {
  Output(static_cast<SInt16>(params->refNum & 0xFF), ASSERT_MODE);
  Output(static_cast<SInt16>((params->refNum >> 8) & 0xFF), DEASSERT_MODE);
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}

// No earlier state is restored: 0x0801 turns 0x01 off and 0x08 on, whatever they were before the
// showing.
void BBoxClearStim(OClearParams* params) {
  Output(static_cast<SInt16>(params->refNum & 0xFF), DEASSERT_MODE);
  Output(static_cast<SInt16>((params->refNum >> 8) & 0xFF), ASSERT_MODE);
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}
