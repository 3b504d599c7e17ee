// The evaluator (see the header).
#include "editor/evaluator/Evaluate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/keys/EditorKeys.h"
#include "editor/text/EditorLines.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/about/EasterEggs.h"

// Evaluates script expressions and writes the answers into a notebook window. EvaluateExpression
// picks the text, EvaluateString sends it either to DefineScratch or to EvaluateSimple, and the
// answer comes back in an infstr to be inserted below the expression. eval_output names the open
// notebook, and lastExpr keeps the latest expression so that it can be run again. interrupted is
// raised by the run hook during an evaluation and stays set until EvaluateExpression has chosen
// the label.
WindowPtr eval_output = nullptr;
infstr lastExpr = nullptr;
int16_t interrupted = 0;

namespace {
constexpr short kEvaluatorPos = 18;
// Holds the hook that EvaluateSimple replaces while it runs. There is one slot, so an evaluation
// has to finish before another begins.
void (*OldScriptRunHook)() = nullptr;

const char* Shell(short slot, const char* fallback) { return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback); }

// Straight into the text engine: no undo record, no change mark.
void InsertRaw(const std::string& text) {
  MTEHandle te = EditorText(eval_output);
  if (!te || text.empty()) return;
  // SpecTab works in place and returns the length to insert, so it is given a copy and the
  // caller's text stays as it was.
  std::string encoded = text;
  const int32_t n = SpecTab(encoded.data(), static_cast<int32_t>(encoded.size()));
  MTEInsert(encoded.data(), n, te);
}

bool IsSkippable(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

std::string Formatted(const char* format, const char* name) {
  char out[512];
  std::snprintf(out, sizeof out, format, name);
  return out;
}

// A label without the separator the label line adds itself.
std::string Label(const char* text) {
  std::string label = text;
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.pop_back();
  return label;
}

// Defines or redefines a scratch entry from "name:: definition".
short DefineScratch(std::string& text, size_t colons, infstr inf) {
  // Trims separators and one pair of quotes around the name. For "\"ab\":: 5" the colons are at 4,
  // from moves to 1 and to moves back to 3, which leaves ab.
  size_t from = 0, to = colons;
  if (text[from] == '"') ++from;
  while (to > from && (IsSkippable(text[to - 1]) || text[to - 1] == ':')) --to;
  if (to > from && text[to - 1] == '"') --to;
  const std::string name = text.substr(from, to - from);
  if (name.size() >= static_cast<size_t>(kEvalNameSize)) {
    infstrcpy(inf, Formatted(Shell(__sgm_evalname, "The name \"%.60s...\" is too long."), name.c_str()).c_str());
    return 0;
  }
  char key[kEvalNameSize];
  std::snprintf(key, sizeof key, "%s", name.c_str());
  bool redefined = false;
  if (EntryRef* old = LocateEntry(key)) {
    // Entries made here are given line -1, so another line number marks an entry that belongs to
    // the script and may not be replaced.
    if (old->entry && old->entry->line != -1) {
      infstrcpy(inf, Formatted(Shell(__sgm_entrysx, "The script entry \"%.100s\" can't be replaced."), key).c_str());
      return 0;
    }
    SInt16 line = 0;
    // The old entry is removed before the new text is parsed, so a definition that then fails
    // leaves the name undefined.
    UnallocEntry(key, &line, 1);
    redefined = true;
  }
  size_t def = colons + 2;
  while (def < text.size() && (IsSkippable(text[def]) || text[def] == ':')) ++def;
  std::string definition = text.substr(def);
  EntryTableRec* rec = GetNewTablePos(key, 1);
  EntryType* entry = rec ? EntryAlloc(key) : nullptr;
  if (rec) rec->entry = entry;
  if (!entry || !MakeEntry(entry, definition.data(), -1, 0)) {
    SInt16 line = 0;
    if (rec) UnallocEntry(key, &line, 1);
    ResetErrors();
    infstrcpy(inf, ScriptMessage(__cfs_SYNtX));
    return 0;
  }
  infstrcpy(inf, Formatted(redefined ? Shell(__sgm_redefent, "Entry \"%.100s\" redefined.")
                                     : Shell(__sgm_new_e_str, "New entry \"%.100s\"."),
                           key)
                     .c_str());
  return 1;
}
}  // namespace

void OpenEvaluator() {
  if (eval_output) {
    SelectWindow(eval_output);
    return;
  }
  FileRec title{};
  std::snprintf(title.name, sizeof title.name, "%s", Shell(__sgm_noot, "Notebook"));
  eval_output = OpenEditor(&title, E_NOTEBOOK, 0, kEvaluatorPos);
  if (!eval_output) return;
  if (!lastExpr) lastExpr = newinfstr(200);
  if (WindowProcRec* procs = WindowProcs(eval_output)) procs->CloseProc = CloseEval;
  char greeting[512];
  std::snprintf(greeting, sizeof greeting, Shell(__sgm_evalh, "# Evaluator %s\r"), GlobalString(sc_Version));
  InsertRaw(greeting);
}

short CloseEval(WindowPtr wind) {
  // Cleared before CloseEditor runs, so that notebook text does not count as unsaved changes.
  // eval_output is dropped only if the window really closed.
  if (EditorRec* rec = EditorOf(wind)) rec->fileDirty = 0;
  const short closed = CloseEditor(wind);
  if (closed && wind == eval_output) eval_output = nullptr;
  return closed;
}

// Installed as ScriptRunHook for the length of an evaluation. It reads the keyboard state directly
// and, when both keys are down together, sets interrupted before it cancels, so the flag is there
// for the code that reports the outcome.
void CheckForUserBreak() {
  KeyMap keys;
  GetKeys(keys);
  if (IsKeyDownInMap(keys, 55) && IsKeyDownInMap(keys, 47)) {
    interrupted = 1;
    DoCancelStack();
  }
}

short EvaluateSimple(char* express, infstr inf, short single) {
  zeroinf(inf);
  EntryRef* entry = MakeTempEntry(express, nullptr);
  if (!entry) {
    ResetErrors();
    infstrcpy(inf, Shell(__sgm_syntaxe, "Syntax error."));
    return 0;
  }
  ConfigErr = 0;
  OldScriptRunHook = ScriptRunHook;
  ScriptRunHook = CheckForUserBreak;
  bool value = false;
  // value becomes true only after a result has been stored, so an evaluation that yields nothing
  // or is cut short leaves it false.
  Sheltered([&] {
    if (single) {
      if (char* text = GetATokWithInfoAndVersions(entry, 0, nullptr, nullptr)) {
        infstrcpy(inf, text);
        value = true;
      }
    } else {
      SInt16 count = 0;
      if (TokenValue* values = GetToksAndRefsWithVersions(entry, &count, nullptr)) {
        value = TokenValuesToInfStr(values, count, inf, 1) != 0;
        FreeToks(values, count);
      }
    }
  });
  ScriptRunHook = OldScriptRunHook;
  const SInt16 err = ConfigErr;
  // An interruption takes precedence over an error code, and an error over a missing value. The
  // flag is left set for EvaluateExpression to read.
  if (interrupted) {
    infstrcpy(inf, "???");
  } else if (err) {
    switch (err) {
      case RefFailed: infstrcpy(inf, Shell(__sgm_reff, "Reference failed.")); break;
      case CantSetTok:
      case ReplacePastEnd: infstrcpy(inf, Shell(__sgm_sntset, "Can't set.")); break;
      case AttribNotFound: infstrcpy(inf, Shell(__sgm_attribnf, "Attribute not found.")); break;
      case ListTooSmall: infstrcpy(inf, Shell(__sgm_small, "List too small.")); break;
      case IllegalOp: infstrcpy(inf, Shell(__sgm_illop, "Illegal operation.")); break;
      case InvalidRef: infstrcpy(inf, Shell(__sgm_inval, "Invalid reference.")); break;
      default: {
        char code[64];
        std::snprintf(code, sizeof code, Shell(__sgm_unknownerr, "(error %d)"), err);
        infstrcpy(inf, (std::string(Shell(__sgm_unknownstr, "No value.")) + code).c_str());
      }
    }
    ResetErrors();
  } else if (!value) {
    infstrcpy(inf, Shell(__sgm_unknownstr, "No value."));
  }
  return value && !err && !interrupted ? 1 : 0;
}

short EvaluateString(const char* express, infstr inf, int32_t length, short single) {
  std::string text(express, static_cast<size_t>(length));
  Untab(text.data(), static_cast<int32_t>(text.size()));
  for (char& c : text)
    if (c == '\r') c = '\n';
  // "::" outside strings, comments and brackets makes a definition.
  size_t colons = std::string::npos;
  // A single colon is stepped over and the search goes on. In "a:b::c" the colon at 1 is passed,
  // and the pair at 3 ends the loop.
  for (char* p = text.data(); *p;) {
    p = SkipTo(p, ':');
    if (!*p) break;
    if (p[1] == ':') {
      colons = static_cast<size_t>(p - text.data());
      break;
    }
    ++p;
  }
  if (colons != std::string::npos) return DefineScratch(text, colons, inf);
  SetUpWatchCursor();
  const short ok = EvaluateSimple(text.data(), inf, single);
  EndWatchCursor();
  return ok;
}

void EvaluateExpression(Handle text, short newExpression) {
  if (!eval_output) OpenEvaluator();
  if (!eval_output || !lastExpr) return;
  MTEHandle evalTE = EditorText(eval_output);
  // The text handle serves as the window's identity: if it is the notebook's own, the expression
  // is already there and is not copied in again.
  const bool own = evalTE && text == reinterpret_cast<Handle>(MTEGetText(evalTE));
  short single = 0;
  std::string expr;
  if (newExpression) {
    // The window whose text this is gives the selection.
    MTEHandle te = own ? evalTE : nullptr;
    for (WindowPtr w = FrontWindow(); !te && w; w = GetNextWindow(w))
      if (MTEHandle t = EditorText(w); t && text == reinterpret_cast<Handle>(MTEGetText(t))) te = t;
    if (!te) return;
    const int32_t start = MTESelStart(te), end = MTESelEnd(te);
    const char* bytes = EditorBytes(te);
    if (start != end) {
      expr.assign(bytes + start, static_cast<size_t>(end - start));
    } else if (!own) {
      SysBeep(1);
      return;
    } else {
      // With no selection, the expression runs from the line after the last "#" to the caret.
      // Scanning backwards leaves firstReturn at the return nearest that "#". In "# Result:
      // 4\r2+3" with the caret at 15, hash is 0 and firstReturn is 11; skipping the return gives
      // from = 12 and the expression "2+3".
      int32_t hash = start - 1, firstReturn = -1;
      for (; hash >= 0 && bytes[hash] != '#'; --hash)
        if (bytes[hash] == '\r') firstReturn = hash;
      int32_t from = hash < 0 ? 0 : hash;
      if (firstReturn >= 0) {
        from = firstReturn;
        const char* one = Shell(__sgm_evalone, "#1");
        if (hash >= 0 && std::strncmp(bytes + hash, one, std::strlen(one)) == 0) single = 1;
      }
      while (from < start && IsSkippable(bytes[from])) ++from;
      expr.assign(bytes + from, static_cast<size_t>(start - from));
    }
    infstrcpycnt(lastExpr, expr.data(), static_cast<SInt32>(expr.size()));
  } else {
    expr.assign(inftext(lastExpr), static_cast<size_t>(inflength(lastExpr)));
  }
  std::string folded = expr;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (folded == "plunk!!") {
    BouncingQor();
    return;
  }
  if (!own) {
    MTESetSelect(MTELength(evalTE), MTELength(evalTE), evalTE);
    InsertRaw(expr);
  }

  infstr out = newinfstr(200);
  if (!out) return;
  const short ok = EvaluateString(expr.data(), out, static_cast<int32_t>(expr.size()), single);
  // Collapsing the selection to its end makes the answer follow a selected expression instead of
  // replacing it.
  MTESetSelect(MTESelEnd(evalTE), MTESelEnd(evalTE), evalTE);
  const char* label = interrupted ? "Interrupted"
                      : ok        ? Shell(__sgm_evalres, "Result")
                                  : Shell(__sgm_evalerr, "Error");
  // The "#" also marks where the backward scan for the next expression stops.
  InsertRaw("\r# " + Label(label) + ": ");
  interrupted = 0;
  std::string output(inftext(out), static_cast<size_t>(inflength(out)));
  tossinfstr(out);
  for (char& c : output)
    if (c == '\n') c = '\r';
  // Output that would pass the limit is cut to the room left, or dropped when there is none; the
  // label and closing return are still written.
  const int32_t room = kEvaluatorTextLimit - MTELength(evalTE);
  if (room <= 0) output.clear();
  else if (static_cast<int32_t>(output.size()) > room) output.resize(static_cast<size_t>(room));
  const bool multiLine = output.find('\r') != std::string::npos;
  if (!output.empty()) {
    const short saved = redoUndo;
    redoUndo = 0;
    MyTEKey(output.data(), static_cast<int32_t>(output.size()), eval_output, 1);
    redoUndo = saved;
  }
  // After output of several lines, a further "#" closes the answer. Without it, the next scan
  // would stop at the label line and take the output's later lines as part of the new expression:
  // after "# Result: a\rb\r", typing 2 would give "b\r2".
  InsertRaw(multiLine ? "\r#\r" : "\r");
  SetEditorView(eval_output, 0, 1);
  if (FrontWindow() != eval_output) SelectWindow(eval_output);
}
