// The scripts dialog (template 132): which scripts make up the project,
// which of their experiments are active, the start-up script and, when
// allowed, the script of the current experiment. It works on a copy of the
// experiment list and on 'TSCN' copies of the project's 'CONF' records, so
// that Cancel puts the project back byte for byte.
//
// A dialog that never finished (the program died in it) leaves its 'TSCN'
// copies in the project file; they are turned back into the project's
// scripts the next time the dialog opens, or whenever
// `RestoreScriptCopies` is called, so no script is lost.
#pragma once

#include <functional>

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/port/Port.h"

constexpr short kScriptsDialogID = 132;
constexpr ResType kScriptCopyType = 'TSCN';

// Runs the dialog: 1 OK, 0 Cancel. With `reinit` the experiment menu is
// rebuilt after OK; with `allowChangeScript` the current script may change.
short DoScriptsDialog(short reinit, short allowChangeScript);

// Turns 'TSCN' copies left in `HomeResource` back into its 'CONF' records
// (the scripts added since are dropped) and brings the experiment list in
// line: records of scripts that are gone go, scripts without records are
// scanned again. Answers the number of scripts restored, 0 when none was left.
short RestoreScriptCopies();

// Cell drawing of the two lists: bytes 1 and 2 are blanks of 7 and 11
// pixels, so unmarked rows line up with marked ones.
void SpecText(int16_t count, const void* text, Point numer, Point denom);
int16_t SpecTxMeas(int16_t count, const void* text, Point* numer, Point* denom, FontInfo* info);
// Type-ahead: 0 when the cell text `a` after its three mark characters
// begins with the typed text `b` (letters without regard to case).
int16_t MatchStartOfWord(Ptr a, Ptr b, int16_t lena, int16_t lenb);
// Item 2's procedure: the default button's outline.
void SetNeedUpdateFlag(DialogPtr dial, int16_t which);
// Sets button `which`'s title when it differs from the current one.
void ChangeTitle(DialogPtr dial, short which, const char* newName);

namespace scriptsdialog_test {
// Called once the dialog is shown (hit 0) and after every pass with the
// pass's hit, so tests can post the next input.
using PassHook = std::function<void(DialogPtr dial, short hit)>;
void SetPassHook(PassHook hook);
}  // namespace scriptsdialog_test
