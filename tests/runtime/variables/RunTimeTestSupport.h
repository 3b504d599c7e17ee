// Shared set-up of the run-time variable and expression tests: the
// application's resource file (for the 'dfld' record templates), texts
// for the messages that name their slot, captured messages, a shelter
// around work that may cancel, and an open compiled experiment.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "hardware/usbbbox/BBoxUSBStandIn.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"
#include "script/ScriptTestSupport.h"

// Each message text starts with its slot's name, then its arguments.
class RunTimeStrings : public TestStringLists {
 public:
  RunTimeStrings() {
    Set(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error");
    Set(EM_GENERAL_MESSAGES, EMGME, "Experiment Error");
    Set(EM_GENERAL_MESSAGES, EMGMW, "Experiment Warning");
    const char* texts[][2] = {
        {"TrialNum", nullptr},          {"RunStartTrial", nullptr},     {"RunNumTrials", nullptr},
        {"BlockStartTrial", nullptr},   {"BlockNumTrials", nullptr},    {"Responses", nullptr},
        {"ResponseList", nullptr},      {"EMVMVNAAOL %s", nullptr},     {"EMVMEPE %s", nullptr},
        {"EMVMNSVFP [%s]", nullptr},    {"EMVMIFS %s", nullptr},        {"EMVMIFS2 [%s] %s", nullptr},
        {"EMVMSVNAR %s", nullptr},      {"EMVMUP %s", nullptr},         {"%s (in %s)", nullptr},
        {"%s", nullptr},                {"EMVMEBE", nullptr},           {"EMVMEUO", nullptr},
        {"EMVMEUT", nullptr},           {"EMVMDBZE", nullptr},          {"EMVMAIMB", nullptr},
        {"EMVMAIOOB", nullptr},         {"EMVMLROOB", nullptr},         {"EMVMTINAF", nullptr},
        {"EMVMCRAC", nullptr},          {"EMVMCRAOV", nullptr},         {"EMVMCCVT %s %s %s", nullptr},
        {"EMVMCCUV", nullptr},          {"EMVMCCTNT", nullptr},         {"EMVMTCE", nullptr},
        {"EMVMUTRSIV [%s] %s", nullptr}, {"EMVMUTCVTS", nullptr},       {"EMVMVTF %d", nullptr},
        {"EMVMLIRA %s", nullptr},       {"EMVMTTB %s", nullptr},        {"EMVMNDFLD %s", nullptr},
        {"EMVMUSBF %s", nullptr},       {"EMVMNTL %s", nullptr},        {"EMVMETL %s", nullptr},
    };
    short slot = 0;
    for (auto& t : texts) Set(EM_VARIABLE_MESSAGES, slot++, t[0]);
    Install();
  }
};

struct RunTimeTest : ::testing::Test {
  static inline SInt16 appFile = -1;
  static void SetUpTestSuite() {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    appFile = OpenResFilePath(path.c_str(), fsRdPerm);
  }
  static void TearDownTestSuite() {
    if (appFile > 0) CloseResFile(appFile);
    appFile = -1;
  }

  RunTimeStrings strings;
  MessageCapture messages;
  void (*savedCancel)() = nullptr;

  void SetUp() override {
    ASSERT_GT(appFile, 0) << "the application's resource file was not built";
    savedCancel = DoCancelProc;
    DoCancelProc = DoCancelStack;
    usbbbox_standin::Reset();
    Init_ZYM_IMS();
    messages.clear();
  }
  void TearDown() override {
    IMSCleanUp();
    DoCancelProc = savedCancel;
  }

  // True when `work` ran to its end, false when a message cancelled it.
  static bool Completes(const std::function<void()>& work) {
    return ShelterProc(
               [](Ptr data) -> SInt32 {
                 (*reinterpret_cast<const std::function<void()>*>(data))();
                 return 1;
               },
               reinterpret_cast<Ptr>(const_cast<std::function<void()>*>(&work))) != 0;
  }

  // The slot name the last message starts with ("" without one).
  std::string LastCode() const {
    if (messages.count() == 0) return "";
    const std::string& t = messages.last().text;
    return t.substr(0, t.find_first_of(" ["));
  }
  std::string LastText() const { return messages.count() ? messages.last().text : ""; }

  // Compiles against the experiment's table; null when it was refused.
  ExprElem* Compile(const char* text) {
    ExprElem* e = nullptr;
    if (!Completes([&] { e = expr_parse(text, EM_Variables); })) return nullptr;
    return e;
  }

  // Compiles and evaluates; null when either was refused or cancelled.
  Variable* Eval(const char* text, SInt16* isTemp = nullptr, const char* context = nullptr) {
    ExprElem* e = Compile(text);
    if (!e) return nullptr;
    Variable* result = nullptr;
    if (!Completes([&] { expr_eval(e, EM_Variables, &result, isTemp, context); })) return nullptr;
    return result;
  }

  // A new variable of the experiment's table with the value given as text.
  SInt16 Declare(const char* name, SInt16 type, const char* value = nullptr) {
    const SInt16 slot = make_variable(EM_Variables, name, type, 0);
    if (slot && value) value_from_string(EM_Variables[slot].value, type, value);
    return slot;
  }
};

// A whole-number or Float value of any scalar result, as a double.
inline double NumberOf(const Variable* v) {
  switch (v->type) {
    case CHAR:
      return *static_cast<const SInt8*>(v->value);
    case INT:
      return *static_cast<const SInt16*>(v->value);
    case LONGINT:
      return *static_cast<const SInt32*>(v->value);
    case FLOAT:
      return *static_cast<const float*>(v->value);
    default:
      ADD_FAILURE() << "no number of type " << v->type;
      return 0;
  }
}
