// Set-up of the built-in function tests: the evaluator's fixture with the
// "Evaluate" cache forgotten after each test, and a result record for
// calling the routines directly.
#pragma once

#include <cstdio>
#include <string>

#include "foundations/memory/InfiniteString.h"
#include "script/functions/BuiltinFunctions.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/values/ValuePools.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"
#include "shell/services/ExtensionCalls.h"

struct FunctionsTest : EvaluatorTest {
  void SetUp() override {
    EvaluatorTest::SetUp();
    ResetExtensionCalls();
    *ssf = SaveStateFlags{};
  }
  void TearDown() override {
    FreeEvaluateCache();
    ResetExtensionCalls();
    EvaluatorTest::TearDown();
  }
  // The text of a script message about the entry `from`.
  static std::string MessageAbout(SInt16 slot, EntryRef* from) {
    char name[kErrNameSize];
    std::snprintf(name, sizeof name, "%s", BuildErrorName(from));
    char text[512];
    std::snprintf(text, sizeof text, ScriptMessage(slot), name);
    return text;
  }
};

// A result record in single-value text mode for the entry `from`.
struct Grab {
  GrabRec rec{};
  explicit Grab(EntryRef* from) {
    rec.from = from;
    rec.infbuf = newinfstr(100);
  }
  ~Grab() {
    if (rec.address) TokAddrFree(rec.address);
    tossinfstr(rec.infbuf);
  }
  Grab(const Grab&) = delete;
  Grab& operator=(const Grab&) = delete;
  std::string text() const { return rec.result ? rec.result : "<null>"; }
};

inline TokenValue NumberValue(float v) {
  TokenValue t{};
  t.flags = number_tok_info;
  t.result.number = v;
  return t;
}

inline TokenValue TextValue(const char* s) {
  TokenValue t{};
  t.flags = string_tok_info;
  t.result.string = const_cast<char*>(s);
  return t;
}

inline TokenValue RefValue(EntryRef* ref) {
  TokenValue t{};
  t.flags = reference_tok_info;
  t.result.ref = ref;
  return t;
}
