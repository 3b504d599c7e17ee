// Handing a text to the evaluator.
//
// Minimal form until the evaluator window: the call is recorded with the
// text and nothing is evaluated.
#pragma once

#include "platform/base/Types.h"

void EvaluateExpression(Handle text, short newExpression);
