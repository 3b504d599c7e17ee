// The evaluator: a notebook window in which script expressions are typed
// and their values appended as comment lines, so that it becomes a
// transcript. Text of an entry's form ("Name:: definition") defines a
// scratch entry (location -1) that later expressions can use and that
// never reaches the script's text. Owns `eval_output`, `lastExpr` and
// the break flag.
#pragma once

#include <cstdint>

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"

extern WindowPtr eval_output;
extern infstr lastExpr;
extern int16_t interrupted;
// The transcript never passes this many characters.
constexpr int32_t kEvaluatorTextLimit = 32767;
// A scratch entry's name is held in this many bytes.
constexpr int kEvalNameSize = 50;

void OpenEvaluator();
short CloseEval(WindowPtr wind);
// Evaluates `text`'s selection (or, in the evaluator, the expression before
// the caret) with `newExpression` 1, the last expression again with 0.
void EvaluateExpression(Handle text, short newExpression);
// Evaluates or defines; the output text goes into `inf`: 1 on success.
short EvaluateString(const char* express, infstr inf, int32_t length, short single);
short EvaluateSimple(char* express, infstr inf, short single);
// The run hook during an evaluation: Command-period breaks it.
void CheckForUserBreak();
