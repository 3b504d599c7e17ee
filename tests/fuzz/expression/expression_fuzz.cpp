// The run-time's expression compiler and evaluator: the input is an
// expression (up to its first NUL; what follows fills the variables'
// values), compiled against a variable table holding one variable of
// every kind (each scalar type, the point and response records, a record
// of fields, arrays of numbers and characters, a list with elements) and
// evaluated, then read into each scalar type, inside a shelter, as a
// trial evaluates its conditions. The USB Button Box's queries find no box.
//
// Checked: a result is a variable of a type the table knows with a value,
// and a compile or evaluation either completes or cancels with a message;
// the experiment's zone takes the compiled array and goes with it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "hardware/usbbbox/BBoxUSBBundle.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"
#include "support/FuzzSupport.h"

namespace {

int messages = 0;

short AnswerDefault(short* result, char*, short, char*) {
  if (!result) return 0;
  ++messages;
  *result = MSG_OK;
  return 1;
}

bool Ready() {
  static const bool ready = [] {
    fuzz::UseDesktop();
    const std::string rsrc = std::string(MENTOVA_FUZZ_BUILD_DIR) + "/Mentova.rsrc";
    if (OpenResFilePath(rsrc.c_str(), fsRdPerm) <= 0) {
      fprintf(stderr, "expression: %s was not built\n", rsrc.c_str());
      return false;
    }
    LoadStringConstants();
    MsgPrintStartHook = &AnswerDefault;
    DoCancelProc = DoCancelStack;
    // The USB Button Box's queries look for its driver, which is not here:
    // its alert is answered as the user would.
    usbbbox_test::SetDriverFolder(fuzz::ScratchDir());
    usbbbox_test::SetAlertHook([](const char*, const char*) {
      ++messages;
      return true;
    });
    return true;
  }();
  return ready;
}

[[noreturn]] void Fault(const char* what, const std::string& expr) {
  fprintf(stderr, "expression: %s: %s\n", what, expr.c_str());
  abort();
}

// Bytes of the input's tail, taken in turn to fill values (zeros when used up).
struct Filler {
  const uint8_t* at;
  const uint8_t* end;
  void Fill(void* to, size_t n) {
    auto* out = static_cast<uint8_t*>(to);
    for (size_t i = 0; i < n; ++i) out[i] = at < end ? *at++ : 0;
  }
};

SInt16 Declare(const char* name, SInt16 type, const char* text) {
  const SInt16 slot = make_variable(EM_Variables, name, type, 0);
  if (slot && text) value_from_string(EM_Variables[slot].value, type, text);
  return slot;
}

// One variable of every kind, named as a script's declarations would.
void DeclareEveryKind(Filler* bytes) {
  // The response's last field holds a pointer: only the fields before it
  // take the input's bytes.
  const struct {
    SInt16 slot;
    size_t filled;
  } scalars[] = {{Declare("c", CHAR, "a"), 1},          {Declare("i", INT, "3"), 2},
                 {Declare("l", LONGINT, "70000"), 4},   {Declare("f", FLOAT, "2.5"), 4},
                 {Declare("pt", POINT_TYPE, nullptr), 4}, {Declare("resp", RESPONSE_TYPE, nullptr), 16}};
  for (const auto& s : scalars)
    if (s.slot) bytes->Fill(EM_Variables[s.slot].value, s.filled);
  Declare("s", STRING, "text");
  Declare("ser", SERIALIN, "in");
  Declare("zero", INT, "0");
  const FieldTemplate fields[] = {{"n", INT, nullptr, 0},
                                  {"x", 0, "Float", 0},
                                  {"name", STRING, nullptr, 0},
                                  {"codes", 0, "Character", 4},
                                  {nullptr, 0, nullptr, 0}};
  if (const SInt16 rec = AddRecordTypeFromTemplate("Fields", fields)) {
    if (const SInt16 slot = Declare("rec", rec, nullptr)) bytes->Fill(EM_Variables[slot].value, 6);
  }
  if (const SInt16 slot = Declare("arr", AddArrayType(nullptr, 5, INT), nullptr)) bytes->Fill(EM_Variables[slot].value, 10);
  if (const SInt16 slot = Declare("chars", AddArrayType(nullptr, 8, CHAR), nullptr))
    bytes->Fill(EM_Variables[slot].value, 8);
  if (const SInt16 slot = Declare("lst", AddListType("Ints", INT), nullptr)) {
    auto list = static_cast<ZYMList>(EM_Variables[slot].value);
    for (SInt16 k = 0; k < 3; ++k) {
      SInt16 v = 0;
      bytes->Fill(&v, sizeof v);
      AddToZYMList(list, &v, 0);
    }
  }
  if (const SInt16 slot = Declare("pts", AddListType("Points", POINT_TYPE), nullptr)) {
    Point p{1, 2};
    AddToZYMList(static_cast<ZYMList>(EM_Variables[slot].value), &p, 0);
  }
  DataRecord response{3, 1, 2, 0, 0, 9, 1500, nullptr};
  AddToZYMList(Experiment.Data, &response, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) abort();
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  const std::string expr(reinterpret_cast<const char*>(data), nul ? static_cast<size_t>(nul - data) : size);
  Filler bytes{nul ? nul + 1 : data + size, data + size};
  messages = 0;
  Init_ZYM_IMS();
  set_expr_malloc(IMSMalloc);
  DeclareEveryKind(&bytes);

  ExprElem* compiled = nullptr;
  const bool compiledWhole = Sheltered([&] { compiled = expr_parse(expr.c_str(), EM_Variables); });
  if (compiledWhole && !compiled && messages == 0) Fault("refused without a message", expr);
  if (compiled) {
    Variable* result = nullptr;
    SInt16 isTemp = 0;
    const int before = messages;
    const bool done = Sheltered([&] { expr_eval(compiled, EM_Variables, &result, &isTemp, "the fuzz input"); });
    if (!done && messages == before) Fault("cancelled without a message", expr);
    if (done && result) {
      if (result->type < 0 || result->type >= TypeTable->count) Fault("a result of no known type", expr);
      if (!result->value) Fault("a result without a value", expr);
    }
    for (SInt16 type : {SInt16{CHAR}, SInt16{INT}, SInt16{LONGINT}, SInt16{FLOAT}, SInt16{STRING}}) {
      char value[kStringValueSize] = {};
      Sheltered([&] { get_expr_value(EM_Variables, value, type, compiled); });
    }
  }
  set_expr_malloc(nullptr);
  IMSCleanUp();
  return 0;
}
