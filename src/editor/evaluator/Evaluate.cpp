// The evaluator's entry (minimal form, see the header).
#include "editor/evaluator/Evaluate.h"

#include "editor/commands/EditorCommands.h"
#include "platform/memory/Memory.h"

void EvaluateExpression(Handle text, short newExpression) {
  editor_test::EditorCommandCalls().push_back("EvaluateExpression(" + std::to_string(text ? GetHandleSize(text) : 0) +
                                              "," + std::to_string(newExpression) + ")");
}
