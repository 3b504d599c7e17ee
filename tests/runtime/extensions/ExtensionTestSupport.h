// Test modules for the extension registry: up to eight scriptable modules
// whose main entries log what they receive and answer as a test sets
// them, and a fixture that starts every test from an empty registry with
// messages captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundations/memory/MessageCapture.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"

struct ReceivedMessage {
  SInt32 msg;
  SInt32 id;
  SInt16 dataSpecifier;
  void* data;
};

struct TestModule {
  bool answersInit = true;
  bool answersDini = true;
  std::vector<CodeFuncPair> rows;         // handed out at 'FUNC' when not empty
  std::vector<SInt32> handles;            // further messages the main answers
  std::map<std::string, SInt32> actions;  // names it gives a code at 'SMSG'
  std::function<void(SInt32 msg, void* data)> onMessage;  // runs before it answers
  std::vector<ReceivedMessage> received;
  std::vector<CodeFuncPair> table;  // the rows and the end row, from 'INIT' to 'DINI'

  size_t Count(SInt32 msg) const {
    return static_cast<size_t>(
        std::count_if(received.begin(), received.end(), [&](const ReceivedMessage& r) { return r.msg == msg; }));
  }
  std::vector<SInt32> Messages() const {
    std::vector<SInt32> out;
    for (const ReceivedMessage& r : received) out.push_back(r.msg);
    return out;
  }

  SInt16 Answer(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID) {
    received.push_back({msg, ID, dataSpecifier, data});
    if (onMessage) onMessage(msg, data);
    switch (msg) {
      case kQORXInit:
        if (!answersInit) return 0;
        table = rows;
        if (!table.empty()) table.push_back({0, nullptr});
        return 1;
      case kQORXFunc:
        if (table.empty()) return 0;
        *static_cast<CodeFuncPair**>(data) = table.data();
        return 1;
      case kQORXDeinit:
        table.clear();
        return answersDini ? 1 : 0;
      case kQORXStringMessage: {
        auto* ask = static_cast<GetMsgCodeStruct*>(data);
        auto it = actions.find(ask->string);
        if (it == actions.end()) return 0;
        ask->msgCode = it->second;
        return 1;
      }
      default:
        return std::find(handles.begin(), handles.end(), msg) != handles.end() ? 1 : 0;
    }
  }
};

inline TestModule& Module(int n) {
  static TestModule modules[8];
  return modules[n];
}

template <int N>
SInt16 ModuleMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID) {
  return Module(N).Answer(msg, dataSpecifier, data, ID);
}

inline QORXProc AsProc(QORXBlockProc p) { return reinterpret_cast<QORXProc>(p); }

// A four-character code as text, for messages of failed expectations.
inline std::string CodeText(SInt32 code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((static_cast<UInt32>(code) >> shift) & 0xFF);
  return s;
}

struct ExtensionTest : ::testing::Test {
  MessageCapture messages;

  void SetUp() override {
    qorx_test::ResetQORXs();
    for (int i = 0; i < 8; ++i) Module(i) = TestModule{};
  }
  void TearDown() override {
    qorx_test::ResetQORXs();
    for (int i = 0; i < 8; ++i) Module(i) = TestModule{};
    EXPECT_EQ(g_sArgCount, 0);
  }

  // The registry with the built-in tables and these test rows first.
  void Build(const std::vector<std::pair<const char*, QORXMain>>& rows) {
    for (const auto& row : rows) qorx_test::AddTestingQORX(row.first, row.second);
    ReadAvailableQorExtensions();
  }

  // A copy of the record a lookup finds, loading nothing; empty when none.
  static QORX Record(const char* name) {
    FrozenExtensions frozen;
    QORX* rec = LoadQORXProc(name, 0, 0, 0);
    return rec ? *rec : QORX{};
  }
  static QORX Record(SInt32 ID) {
    FrozenExtensions frozen;
    QORX* rec = LoadQORXProc(nullptr, ID, 0, 0);
    return rec ? *rec : QORX{};
  }
};
