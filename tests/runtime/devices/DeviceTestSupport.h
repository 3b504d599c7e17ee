// Fake input and output devices for the device-manager tests, registered
// through the registry's test modules, and a fixture that starts each test
// with an open compiled experiment, no device connected, and one log that
// every fake writes to in order ("In1 Iini", "Out2 Oall 2", ...).
//
// Input fakes are modules 1 to 3 and answer the twelve protocol codes in
// their message table; a test sets what they hand out at 'Icnn', the text
// of 'Igds', and the matches their poll reports, each at the time the test
// gives. Output fakes are modules 4 to 6: 'Oply' and 'Oclr' in their
// table, every other message answered by their main, which fills the
// blocks as the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/icons/Cursor.h"
#include "platform/memory/Memory.h"
#include "platform/system/Gestalt.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/devices/VarIDEV.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"

namespace device_test {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
inline void Note(const std::string& tag, const std::string& what) { Log().push_back(tag + " " + what); }

// Pointers to compare: gtest prints a Ptr as the text it points at, which
// reads past what an action or data pointer points to; these print as
// addresses.
inline std::vector<const void*> Addresses(const std::vector<Ptr>& ptrs) { return {ptrs.begin(), ptrs.end()}; }

// ---- Input fakes ------------------------------------------------------------------------

struct FakeInput {
  std::string tag;
  SInt16 connectResult = 1;
  std::vector<UInt8> dataTemplate;  // 'dfld' bytes; empty: no data record
  std::vector<UInt8> data;          // the data record handed out
  SInt16 numFields = 0;
  std::string dataText;  // what 'Igds' answers
  std::function<void()> duringInit;
  struct Match {
    SInt32 mask;
    SInt32 time;
  };
  std::vector<Match> pending;  // reported by the first poll at or after `time`
  std::map<std::string, SInt32> masks;
  std::map<SInt32, std::vector<Ptr>> actions;
  std::vector<Ptr> dataSeen;  // the data pointers 'Igds' was given
  Ptr defaultsSeen = nullptr;
  Handle templ = nullptr;
};

inline FakeInput& Input(int n) {
  static FakeInput inputs[8];
  return inputs[n];
}

template <int N>
struct InputProcs {
  static FakeInput& I() { return Input(N); }
  static SInt16 Connect(Ptr defaults, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFields) {
    Note(I().tag, "Icnn");
    I().defaultsSeen = defaults;
    if (!I().dataTemplate.empty()) {
      if (I().templ) DisposeHandle(I().templ);
      I().templ = NewHandle(static_cast<Size>(I().dataTemplate.size()));
      std::memcpy(*I().templ, I().dataTemplate.data(), I().dataTemplate.size());
      *dataTemplate = I().templ;
      *dataBuffer = reinterpret_cast<Ptr>(I().data.data());
    }
    *numFields = I().numFields;
    return I().connectResult;
  }
  static SInt16 Init() {
    Note(I().tag, "Iini");
    if (I().duringInit) I().duringInit();
    return 1;
  }
  static SInt16 Step(const char* code) {
    Note(I().tag, code);
    return 1;
  }
  static SInt16 Suspend() { return Step("Isus"); }
  static SInt16 Resume() { return Step("Ires"); }
  static SInt16 Close() { return Step("Icls"); }
  static SInt16 Disconnect() { return Step("Idis"); }
  static void Flush() { Note(I().tag, "Iflb"); }
  static SInt32 MakeMask(const char* condition, Ptr) {
    const std::string text = condition ? condition : "";
    Note(I().tag, "Imak " + text);
    auto it = I().masks.find(text);
    if (it != I().masks.end()) return it->second;
    const auto mask = static_cast<SInt32>(I().masks.size() + 1);
    I().masks[text] = mask;
    return mask;
  }
  static void AddMaskAction(SInt32 mask, Ptr actionRef, SInt16) {
    Note(I().tag, "Iadd " + std::to_string(mask));
    I().actions[mask].push_back(actionRef);
  }
  static void DelMaskAction(SInt32 mask, Ptr actionRef) {
    Note(I().tag, "ldel " + std::to_string(mask));
    auto& refs = I().actions[mask];
    for (auto it = refs.begin(); it != refs.end(); ++it)
      if (*it == actionRef) {
        refs.erase(it);
        break;
      }
  }
  static SInt16 Poll() {
    SInt16 reported = 0;
    auto& pending = I().pending;
    for (auto it = pending.begin(); it != pending.end();) {
      if (static_cast<SInt32>(GetMillisecs()) < it->time) {
        ++it;
        continue;
      }
      for (Ptr ref : I().actions[it->mask]) {
        DoIDEVMaskAction(ref, it->time);
        reported = 1;
      }
      it = pending.erase(it);
    }
    return reported;
  }
  static char* DataString(Ptr data, const char*) {
    I().dataSeen.push_back(data);
    return I().dataText.data();
  }
};

template <typename F>
QORXProc P(F f) {
  return reinterpret_cast<QORXProc>(f);
}

// The twelve rows, less the one with code `without`.
template <int N>
std::vector<CodeFuncPair> InputRows(SInt32 without = 0) {
  using D = InputProcs<N>;
  std::vector<CodeFuncPair> rows = {
      {'Icnn', P(D::Connect)},       {'Iini', P(D::Init)},       {'Isus', P(D::Suspend)},
      {'Ires', P(D::Resume)},        {'Imak', P(D::MakeMask)},   {'Iadd', P(D::AddMaskAction)},
      {'ldel', P(D::DelMaskAction)}, {'Ipol', P(D::Poll)},       {'Iflb', P(D::Flush)},
      {'Icls', P(D::Close)},         {'Idis', P(D::Disconnect)}, {'Igds', P(D::DataString)}};
  std::erase_if(rows, [&](const CodeFuncPair& r) { return r.msgCode == without; });
  return rows;
}

// A 'dfld' template: a count, then each field's name, type name and array
// count.
inline std::vector<UInt8> Template(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<UInt8> t{0, static_cast<UInt8>(fields.size())};
  for (const auto& [name, type] : fields) {
    t.insert(t.end(), name.begin(), name.end());
    t.push_back(0);
    t.insert(t.end(), type.begin(), type.end());
    t.push_back(0);
    t.insert(t.end(), {0, 0, 0, 0});
  }
  return t;
}

// A data record's bytes as the host lays out its fields.
template <typename... T>
std::vector<UInt8> Record(T... fields) {
  std::vector<UInt8> bytes;
  (
      [&] {
        const auto* p = reinterpret_cast<const UInt8*>(&fields);
        bytes.insert(bytes.end(), p, p + sizeof fields);
      }(),
      ...);
  return bytes;
}

// ---- Output fakes -----------------------------------------------------------------------

struct FakeOutput {
  std::string tag;
  const char* defaultDur = nullptr;
  SInt16 handlesOwn = 0;
  SInt32 nextRef = 100;
  SInt32 ownDuration = -1;  // written through 'Olod''s `dur` when not -1
  std::string stimText = "stim";
  Ptr* returnParams = nullptr;
  SInt32 onset = 0;      // what 'Oply' stores
  SInt32 clearTime = 0;  // what 'Oclr' stores
  Ptr expAttribsSeen = nullptr;
  ZYMList attribRefsSeen = nullptr;
  ZYMList contentSeen = nullptr;
  FILE* fileSeen = nullptr;
};

inline FakeOutput& Output(int n) {
  static FakeOutput outputs[8];
  return outputs[n];
}

template <int N>
struct OutputProcs {
  static void Play(OPlayParams* p) {
    Note(Output(N).tag, "Oply " + std::to_string(p->refNum) + " " + std::to_string(p->duration));
    *p->onset = Output(N).onset;
    if (p->actual_duration) *p->actual_duration = 1;
  }
  static void Clear(OClearParams* p) {
    Note(Output(N).tag, "Oclr " + std::to_string(p->refNum));
    *p->time = Output(N).clearTime;
  }
};

// The main's messages of an output fake: the life-cycle and stimulus codes.
inline std::vector<SInt32> OutputCodes() {
  return {'Ocon', 'Odcn', 'Oini', 'Osus', 'Ores', 'Ocls', 'Ots ', 'Ote ',
          'Oall', 'Olod', 'Ould', 'Ospl', 'Onsa', 'Ofre', 'Ordb', 'PGPP'};
}

// Fills what the fake's main answers into the blocks, and logs each
// message with what it carried.
inline void AnswerOutput(int n, SInt32 msg, void* data) {
  FakeOutput& o = Output(n);
  std::string what = CodeText(msg);
  switch (msg) {
    case 'Ocon': {
      auto* p = static_cast<OConnectParams*>(data);
      o.expAttribsSeen = p->exp_attribs;
      p->default_dur = const_cast<char*>(o.defaultDur);
      p->handles_own_dur = o.handlesOwn;
      break;
    }
    case 'Oini':
      what += " " + std::to_string(static_cast<OInitParams*>(data)->flags);
      break;
    case 'Odcn':
      what += " " + std::to_string(static_cast<ODisconnectParams*>(data)->flags);
      break;
    case 'Oall': {
      auto* p = static_cast<OAllocParams*>(data);
      what += " " + std::to_string(p->count);
      p->refNum = o.nextRef++;
      break;
    }
    case 'Olod': {
      auto* p = static_cast<OLoadParams*>(data);
      what += " " + std::to_string(p->refNum);
      if (o.ownDuration != -1) *p->dur = o.ownDuration;
      p->refNum += 1000;
      break;
    }
    case 'Ould': {
      auto* p = static_cast<OUnloadParams*>(data);
      what += " " + std::to_string(p->refNum);
      p->refNum = 0;
      break;
    }
    case 'Ospl': {
      auto* p = static_cast<OSplitStimRefNumParams*>(data);
      what += " " + std::to_string(p->refNum);
      o.attribRefsSeen = p->attrib_refs;
      std::snprintf(p->string, kStimStringSize, "%s %d", o.stimText.c_str(), static_cast<int>(p->refNum));
      break;
    }
    case 'Onsa': {
      auto* p = static_cast<ONewStimOldAttribsParams*>(data);
      what += " " + std::to_string(p->refNum);
      o.contentSeen = p->content;
      p->refNum = o.nextRef++;
      break;
    }
    case 'Ordb':
      o.fileSeen = static_cast<ODiskParams*>(data)->file;
      break;
    case 'PGPP': {
      auto* p = static_cast<GetQORXActionParamParams*>(data);
      what += " " + CodeText(p->proc) + " " + std::to_string(*p->paramc);
      p->return_params = o.returnParams;
      break;
    }
    default:
      if (msg == kQORXInit || msg == kQORXFunc || msg == kQORXDeinit || msg == kQORXStringMessage) return;
  }
  Note(o.tag, what);
}

template <int N>
void MakeOutput(const char* tag, bool withPlay = true) {
  Output(N).tag = tag;
  TestModule& m = Module(N);
  if (withPlay) m.rows.push_back({'Oply', P(OutputProcs<N>::Play)});
  m.rows.push_back({'Oclr', P(OutputProcs<N>::Clear)});
  m.handles = OutputCodes();
  m.onMessage = [](SInt32 msg, void* data) { AnswerOutput(N, msg, data); };
}

template <int N>
void MakeInput(const char* tag, SInt32 without = 0) {
  Input(N).tag = tag;
  Module(N).rows = InputRows<N>(without);
}

}  // namespace device_test

class DeviceTest : public ExperimentTest {
 protected:
  int16_t cursorLevel = 0;

  void SetUp() override {
    ExperimentTest::SetUp();
    Reset();
    Experiment.Flags = 0;
    cursorLevel = GetCursorState().level;
  }

  void TearDown() override {
    DisconnectIDEVs();
    DisconnectODEVs();
    IDEVsCorrectState = IDEV_connected;
    ODEVsCorrectState = ODEV_connected;
    odevs_connect_with_defaults = 1;
    SetIDEVMaskAction(nullptr);
    while (GetCursorState().level < cursorLevel) ShowCursor();
    while (GetCursorState().level > cursorLevel) HideCursor();
    Reset();
    gestalt_test::ResetGestaltTable();
    ExperimentTest::TearDown();
  }

  static void Reset() {
    device_test::Log().clear();
    for (int i = 0; i < 8; ++i) {
      if (device_test::Input(i).templ) DisposeHandle(device_test::Input(i).templ);
      device_test::Input(i) = {};
      device_test::Output(i) = {};
    }
  }

  static std::vector<std::string> LogOf(const std::string& tag) {
    std::vector<std::string> out;
    for (const std::string& line : device_test::Log())
      if (line.rfind(tag + " ", 0) == 0) out.push_back(line.substr(tag.size() + 1));
    return out;
  }

  // A message text of the input- or output-device manager's list.
  static std::string Formatted(short list, short slot, const char* arg = "") {
    char text[256];
    std::snprintf(text, sizeof text, ConstantString(list, slot, ""), arg);
    return text;
  }

  // Compiles and evaluates against the experiment's table; null when refused.
  static Variable* Eval(const char* text) {
    ExprElem* e = nullptr;
    if (!Completes([&] { e = expr_parse(text, EM_Variables); }) || !e) return nullptr;
    Variable* result = nullptr;
    SInt16 isTemp = 0;
    if (!Completes([&] { expr_eval(e, EM_Variables, &result, &isTemp, text); })) return nullptr;
    return result;
  }
};
