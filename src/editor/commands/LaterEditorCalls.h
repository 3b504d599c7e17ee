// Stand-ins for editor calls whose owners are not built yet: the find and
// replace window, the markers' text tools and the easter eggs' bouncing
// logo. The lead removes each as its owner lands.
//
// Each call is recorded in `editor_test::EditorCommandCalls()`; only
// `ChangeCharactersInSelection` also does its work (a byte shift over the
// selection), since the Tools menu's case items rely on it.
#pragma once

#include <cstdint>

#include "platform/windows/Window.h"

void DoFindReplaceDialog(WindowPtr wind);
void EditorFind(WindowPtr wind, short all);
void EnterSelection(WindowPtr wind);
void EditorReplace(WindowPtr wind);
void BalanceEditor(WindowPtr wind);
void EditorStatistics(WindowPtr wind);
void CountAllOccurrences(WindowPtr wind);
void ShiftEditor(WindowPtr wind, short right);
void CommentEditor(WindowPtr wind, short comment);
// Bytes `low`..`high` of the selection get `add` added modulo 256.
void ChangeCharactersInSelection(WindowPtr wind, uint8_t low, uint8_t high, uint8_t add);
void OpenSelection(WindowPtr wind);
void BouncingQor();
