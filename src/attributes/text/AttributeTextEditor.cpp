// The attribute text editor (see the header): opening, writing token 0,
// following the script at idle time and closing.
#include "attributes/text/AttributeTextEditor.h"

#include <cstring>
#include <string>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "editor/keys/EditorUndo.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/memory/Memory.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"
#include "shell/services/AsyncEditors.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Token 0's text in the editor's encoding (tab bytes, CR lines); empty when
// the entry has no token. New markers go to `versions`.
std::string ReadFirstToken(EntryRef* entry, VersionMarker** versions) {
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(entry, &count, versions);
  std::string text;
  if (toks && count > 0 && toks[0].result.string) text = toks[0].result.string;
  if (toks) FreeToks(toks, count);
  text.resize(static_cast<size_t>(SpecTab(text.data(), static_cast<int32_t>(text.size()))));
  return text;
}

void Reread(ParagraphRec* p) {
  if (p->versions) FreeVersionMarkers(p->versions);
  p->versions = nullptr;
}

// Puts `text` in place of the window's text without marking it changed:
// it is what the script holds already.
void ShowText(WindowPtr wind, const std::string& text) {
  MTEHandle te = EditorText(wind);
  if (editorUndo && editorUndo->on && editorUndo->wind == wind) ForgetOldUndo();
  MTESetText(text.data(), static_cast<int32_t>(text.size()), te);
  const auto end = static_cast<int32_t>(text.size());
  MTESetSelect(end, end, te);
  ResetScrolls(wind, 0, 0);
  RedrawTextEdit(wind, 0, nullptr);
}

SInt16 RunTextEditor(DCODParams* params, const char*) {
  EntryRef* entry = params->entry;
  // Already open: brought forward, and the call counts as accepted so the
  // runner neither undoes nor stops its dialog list.
  if (GetRefWindow(entry, kTextEditorCode, 1)) {
    params->returnValue = 1;
    return 1;
  }
  FileRec file{};
  nstrcpy_(file.name, BuildExtendedName(entry), sizeof file.name);
  file.vRefNum = 0;
  file.parID = 1;  // a text without a file: nothing is read

  auto* p = reinterpret_cast<ParagraphRec*>(NewPtrClear(sizeof(ParagraphRec)));
  if (!p) return 1;
  const std::string text = ReadFirstToken(entry, &p->versions);
  WindowPtr wind = OpenEditor(&file, E_MESSAGE, 1, kTextEditorPosition);
  if (!wind) {
    Reread(p);
    DisposePtr(reinterpret_cast<Ptr>(p));
    return 1;
  }
  MTEHandle te = EditorText(wind);
  MTESetText(text.data(), static_cast<int32_t>(text.size()), te);
  const auto end = static_cast<int32_t>(text.size());
  MTESetSelect(end, end, te);
  ResetScrolls(wind, 0, 0);

  RegisterRefWindow(entry, wind, kTextEditorCode);
  UntrashRef(entry);
  p->entry = entry;
  EditorOf(wind)->ref = reinterpret_cast<intptr_t>(p);
  WindowProcRec* procs = WindowProcs(wind);
  p->oldIdle = procs->NeedTimeProc;
  procs->NeedTimeProc = EditorDCODBackground;
  procs->CloseProc = CloseParagraphWindow;
  params->returnValue = -1;
  return 1;
}

}  // namespace

SInt16 EditorMain(SInt32 msg, SInt16, void* data, SInt32) {
  return EditorFrameMain(msg, data, kTextEditorCode, false, RunTextEditor);
}

ParagraphRec* ParagraphRecOf(WindowPtr wind) {
  WindowProcRec* procs = WindowProcs(wind);
  EditorRec* rec = EditorOf(wind);
  if (!procs || !rec || procs->CloseProc != CloseParagraphWindow) return nullptr;
  return reinterpret_cast<ParagraphRec*>(rec->ref);
}

void OutputTextToEntry(WindowPtr wind) {
  ParagraphRec* p = ParagraphRecOf(wind);
  if (!p) return;
  MTEHandle te = EditorText(wind);
  const int32_t length = MTELength(te);
  std::string text(*reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(length));
  // The script holds real tabs, never the editor's tab bytes.
  Untab(text.data(), length);
  SetOrAddATok(p->entry, 0, text.data());
}

void EditorDCODBackground(WindowPtr wind) {
  ParagraphRec* p = ParagraphRecOf(wind);
  if (!p) return;
  if (p->oldIdle) p->oldIdle(wind);
  // While the script is being changed its entries are not to be read.
  if (ScriptReadSuspended) return;
  if (!ValidRef(p->entry)) {
    CloseParagraphWindow(wind);
    return;
  }
  EditorRec* rec = EditorOf(wind);
  if (rec->fileDirty) {
    rec->fileDirty = 0;
    OutputTextToEntry(wind);
    Reread(p);
    ReadFirstToken(p->entry, &p->versions);
  }
  if (p->versions && !SameVersions(p->versions)) {
    Reread(p);
    ShowText(wind, ReadFirstToken(p->entry, &p->versions));
  }
}

short CloseParagraphWindow(WindowPtr wind) {
  ParagraphRec* p = ParagraphRecOf(wind);
  if (!p) return CloseEditor(wind);
  EditorRec* rec = EditorOf(wind);
  // A vanished entry is not written: its reference may name another now.
  if (rec->fileDirty && ValidRef(p->entry)) OutputTextToEntry(wind);
  rec->fileDirty = 0;
  RefWindowClosed(wind);
  TrashRef(p->entry);
  RemoveWindowFromAsyncList(wind);
  Reread(p);
  rec->ref = 0;
  WindowProcs(wind)->CloseProc = CloseEditor;
  DisposePtr(reinterpret_cast<Ptr>(p));
  return CloseEditor(wind);
}
