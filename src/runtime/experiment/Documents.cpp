// Documents of a run and the polling that ends them.
#include "runtime/experiment/Documents.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/DocumentStyles.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/monitors/RunTimeWindows.h"
#include "toolkit/dialogs/OpenDialogs.h"

DialogPtr documentDialog = nullptr;
TEHandle documentText = nullptr;
void (*documentWaitHook)() = nullptr;

namespace {

KeyMap lastKeys{};
// A key tapped between two looks is a hit too.
KeyPressMarks hitPresses;

// Reports with Cancel alone, which unwinds the run; false when nothing
// could be unwound.
bool CancelWith(short slot, const char* name) {
  char text[400];
  std::snprintf(text, sizeof text, ConstantString(EM_IO_MESSAGES, slot, ""), name ? name : "");
  MsgPrint(ConstantString(EM_GENERAL_MESSAGES, EMGME, ""), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
  DoCancelStack();
  return false;
}

bool FileText(SInt16 index, std::string* text) {
  const char* name = index >= 0 ? static_cast<const char*>(GetFromList(Experiment.FileNames, index)) : nullptr;
  FileRec rec{};
  FILE* f = nullptr;
  if (name && StrToFileRec(&rec, name) == noErr) f = Fopen(&rec, "rb");
  if (!f) return CancelWith(EMIOMUTOF, name);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text->append(buffer, n);
  std::fclose(f);
  return true;
}

void AppendText(const char* text) {
  TESetSelect(32767, 32767, documentText);
  TEInsert(text, static_cast<int32_t>(std::strlen(text)), documentText);
}

}  // namespace

SInt16 KBHit() {
  KeyMap keys;
  GetKeysSince(keys, &hitPresses);
  bool hit = false;
  // Only a key newly down: a tap's release, or any key let go while another
  // is held, changes the map too but is no press.
  for (int i = 0; i < 4; ++i)
    if (keys[i] & ~lastKeys[i]) hit = true;
  std::memcpy(lastKeys, keys, sizeof keys);
  return hit ? 1 : 0;
}

SInt16 MouseHit() {
  EventRecord event;
  bool hit = false;
  while (GetNextEvent(mDownMask | mUpMask, &event)) hit = true;
  return hit ? 1 : 0;
}

void WaitForKey() {
  KBHit();
  while (!KBHit()) Delay(1, nullptr);
}

void CheckForPause() {}

void document_cancel(LogicalAddress) {
  if (documentDialog) RemoveRunTimeWindow(GetDialogWindow(documentDialog));
  if (documentText) TEDispose(documentText);
  if (documentDialog) CloseADialog(documentDialog, -1);
  documentText = nullptr;
  documentDialog = nullptr;
}

void show_document(const char* message, SInt16 fileNameIndex, SInt16 compiling, SInt32 wait) {
  std::string text = message ? std::string(message) : std::string();
  if (!message && !FileText(fileNameIndex, &text)) return;
  documentDialog = OpenADialog(kDocumentDialogID, 0);
  if (!documentDialog) {
    CancelWith(EMIOMTEAE, nullptr);
    return;
  }
  PushCancelProc(document_cancel, nullptr);
  // The template's progress items stay out of the text until deferred
  // building is asked to show its progress below it.
  for (int16_t i = 1; i <= CountDITL(documentDialog); ++i) HideDialogItem(documentDialog, i);
  WindowPtr window = GetDialogWindow(documentDialog);
  const Rect screen = qd.screenBits.bounds;
  MoveWindow(window, static_cast<int16_t>(screen.left + kDocumentInset), static_cast<int16_t>(screen.top + kDocumentInset),
             true);
  SizeWindow(window, static_cast<int16_t>(screen.right - screen.left - 2 * kDocumentInset),
             static_cast<int16_t>(screen.bottom - screen.top - 2 * kDocumentInset), true);
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
  TextFont(0);
  TextSize(12);
  TextFace(0);
  Rect view;
  GetWindowPortBounds(window, &view);
  documentText = TEStyleNew(&view, &view);
  if (!documentText) {
    CancelWith(EMIOMTEAE, nullptr);
    return;
  }
  ShowWindow(window);
  TESetText(text.data(), static_cast<int32_t>(text.size()), documentText);
  DocumentStyles(documentText);
  TEUpdate(&view, documentText);
  AddRunTimeWindow(window);

  if (compiling) {
    if (!ZYM_Instruction_Precompile(documentText, documentDialog)) {
      DoCancelStack();
      return;
    }
  } else {
    if (wait > 0) {
      const UInt32 until = TickCount() + static_cast<UInt32>(wait / 16);
      // Input during the wait is not read; it cannot end the document.
      while (TickCount() < until) Delay(until - TickCount(), nullptr);
      AppendText(ConstantString(EM_IO_MESSAGES, EMIOMICM, ""));
      TEUpdate(&view, documentText);
    }
  }
  PopCancelProc();
  KBHit();
  MouseHit();
  // A tick a turn, so the wait lets the clock (and a test's input) move on.
  while (!KBHit() && !MouseHit()) {
    if (documentWaitHook) documentWaitHook();
    Delay(1, nullptr);
  }
  document_cancel(nullptr);
}
