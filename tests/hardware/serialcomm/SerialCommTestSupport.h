// What the serial output module's tests share: an open compiled
// experiment with a script of port entries, experiment attributes the
// test sets (read through the builder's attribute slot), the module
// reached through the registry by its resource registration, and
// compiled and run "SerialOut" actions.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hardware/PtyPeer.h"
#include "hardware/serial/SerialCommModule.h"
#include "hardware/serialcomm/SerialCommExtension.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/ExperimentTestSupport.h"

namespace serialcomm_test {

inline std::map<std::string, std::string>& Attribs() {
  static std::map<std::string, std::string> attribs;
  return attribs;
}

inline SInt16 Attrib(ZYMList, SInt16, char* lookFor, char* buffer) {
  auto it = Attribs().find(lookFor);
  if (it == Attribs().end()) {
    buffer[0] = 0;
    return 0;
  }
  std::snprintf(buffer, kATokStrSize, "%s", it->second.c_str());
  return 1;
}

// A port entry's text.
inline std::string PortEntry(const std::string& name, const std::string& attributes) {
  return name + "::\r" + attributes;
}

}  // namespace serialcomm_test

class SerialCommTest : public ExperimentTest {
 protected:
  SInt32 id = 0;
  int32_t records = 0;

  void SetUp() override {
    ExperimentTest::SetUp();
    serialcomm_test::Attribs().clear();
    GetEventAttrib = serialcomm_test::Attrib;
    Register({});
    id = LoadQORX("SerialComm", 0);
    ASSERT_NE(id, 0) << "the module is bound to its registration";
    ASSERT_EQ(SerialComm_Init(), 1);
    records = ObjList_GetSize(&OTTYs);
  }

  void TearDown() override {
    Disconnect();
    EXPECT_EQ(ObjList_GetSize(&OTTYs), records) << "a port stayed open";
    ExperimentTest::TearDown();
  }

  // The script: the experiment naming `ports` and the port entries.
  void Ports(const std::string& ports, const std::vector<std::string>& entries) {
    std::vector<std::string> held = entries;
    held.insert(held.begin(), "Exp1::\r SerialPorts: " + ports + "\r");
    std::vector<Slot> slots;
    for (const std::string& e : held) slots.push_back(e.c_str());
    Script(slots, "Exp1");
    serialcomm_test::Attribs()["SerialPorts"] = ports;
  }

  OConnectParams Connect() {
    OConnectParams p{nullptr, nullptr, 0};
    EXPECT_EQ(SendQORXInGroup(id, 0, 0, kODEVConnect, 0, &p), id);
    return p;
  }
  void Disconnect() {
    ODisconnectParams p{0};
    SendQORXInGroup(id, 0, 1, kODEVDisconnect, 0, &p);
  }

  static SInt16 Param(const std::string& text) { return AddToZYMList(Experiment.ParamStrings, text.c_str(), 0); }

  // Compiles "SerialOut" with these parameter texts for trial 1, event 1.
  Ptr* Compile(const std::vector<std::string>& texts, SInt16* paramc) {
    std::vector<SInt16> indexes;
    for (const std::string& t : texts) indexes.push_back(Param(t));
    *paramc = static_cast<SInt16>(indexes.size());
    GetQORXActionParamParams p{SERIAL_OUT_ACT_CODE, paramc, indexes.data(), nullptr, 1, 1};
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, kQORXParseParams, 0, &p), id);
    return p.return_params;
  }
  void Run(Ptr* params, SInt16 paramc) {
    QORXActionParams a{paramc, params, 1, 1, 1};
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, SERIAL_OUT_ACT_CODE, paramc, &a), id);
  }
};
