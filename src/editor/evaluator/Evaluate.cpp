// The evaluator's entry (minimal form, see the header).
#include "editor/evaluator/Evaluate.h"

#include <cstring>
#include <string>

#include "editor/commands/EditorCommands.h"
#include "platform/memory/Memory.h"

void EvaluateExpression(Handle text, short newExpression) {
  const std::string bytes = text ? std::string(*text, strnlen(*text, static_cast<size_t>(GetHandleSize(text)))) : "";
  editor_test::EditorCommandCalls().push_back("EvaluateExpression(" + bytes + "," + std::to_string(newExpression) +
                                              ")");
}
