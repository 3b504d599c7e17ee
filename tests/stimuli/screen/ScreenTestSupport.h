// Shared set-up of the experiment-window tests: the application's
// resources and string constants, captured messages, screens as the test
// asks (one 1024 x 768 screen at 32 bits by default) and a fake attribute
// source standing for the trials builder, through which the screen
// attributes and ports are read as the run-time hands them over.
//
// A `FakeSource` is what the run-time's attribute-source pointer points
// at: attribute names with their values, and, for each, the source of its
// sub-attributes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/MouseLines.h"
#include "runtime/monitors/RunTimeWindows.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/window/WorkPorts.h"
#include "toolkit/drawing/WorldRect.h"

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.top << "," << r.left << "," << r.bottom << "," << r.right << "}";
}
inline std::ostream& operator<<(std::ostream& os, const RGBColor& c) {
  return os << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(v" << p.v << ",h" << p.h << ")"; }

struct FakeSource {
  struct Attribute {
    std::vector<std::string> values;
    std::shared_ptr<FakeSource> sub;  // the sub-attributes, or none
  };
  std::map<std::string, Attribute> attributes;

  FakeSource& Set(const std::string& name, std::vector<std::string> values,
                  std::map<std::string, std::string> sub = {}) {
    Attribute& a = attributes[name];
    a.values = std::move(values);
    if (!sub.empty()) {
      a.sub = std::make_shared<FakeSource>();
      for (auto& [k, v] : sub) a.sub->attributes[k].values = {v};
    }
    return *this;
  }
  Ptr AsSource() { return reinterpret_cast<Ptr>(this); }
};

namespace fake_builder {

struct Counts {
  int valueListsMade = 0, valueListsDone = 0, sourcesMade = 0, sourcesDone = 0;
};
inline Counts& counts() {
  static Counts c;
  return c;
}

inline FakeSource* Of(ZYMList sources) { return reinterpret_cast<FakeSource*>(sources); }

// The attribute's values joined by blanks, as one text.
inline SInt16 Attrib(ZYMList sources, SInt16, char* lookFor, char* buffer) {
  buffer[0] = 0;
  FakeSource* s = Of(sources);
  if (!s) return 0;
  auto it = s->attributes.find(lookFor);
  if (it == s->attributes.end()) return 0;
  std::string joined;
  for (const std::string& v : it->second.values) joined += (joined.empty() ? "" : " ") + v;
  std::snprintf(buffer, 512, "%s", joined.c_str());
  return 1;
}

// The values as a string list; the sub-attributes' source.
inline SInt16 AttribList(ZYMList sources, SInt16, char* lookFor, ZYMList* resToks, ZYMList* resInfo) {
  FakeSource* s = Of(sources);
  if (!s) return 0;
  auto it = s->attributes.find(lookFor);
  if (it == s->attributes.end()) return 0;
  ZYMList values = InitZYMList(0, Cstring, 5);
  for (const std::string& v : it->second.values) AddToZYMList(values, v.c_str(), 0);
  ++counts().valueListsMade;
  *resToks = values;
  *resInfo = reinterpret_cast<ZYMList>(it->second.sub.get());
  if (*resInfo) ++counts().sourcesMade;
  return static_cast<SInt16>(it->second.values.size());
}

inline char* Value(ZYMList values, SInt16 which) {
  if (!values || which < 0 || which >= values->count) return nullptr;
  return static_cast<char*>(GetFromList(values, which));
}

inline void DoneValues(ZYMList values) {
  if (!values) return;
  ++counts().valueListsDone;
  KillList(values);
}
inline void DoneSources(ZYMList sources) {
  if (sources) ++counts().sourcesDone;
}

inline void Bind() {
  counts() = {};
  GetEventAttrib = Attrib;
  GetEventAttribList = AttribList;
  GetEventValue = Value;
  DoneWithValues = DoneValues;
  DoneWithInfoList = DoneSources;
}

}  // namespace fake_builder

// The simulated display's first retrace after now (the screen's refresh
// rate, on the clock's microseconds): a timed copy made now is shown then.
inline UInt64 NextRetraceMicros() {
  const UInt64 hz = ScreenRefreshRate(), now = MicrosecondsNow();
  for (UInt64 k = now * hz / 1000000;; ++k)
    if (const UInt64 at = (k * 1000000 + hz - 1) / hz; at > now) return at;
}

// Moves the virtual clock to `micros`.
inline void AdvanceTo(UInt64 micros) {
  if (micros > MicrosecondsNow()) clock_test::AdvanceMicroseconds(micros - MicrosecondsNow());
}

class ScreenTest : public ExperimentTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    ResetScreenState();
    UseScreens(DefaultVirtualScreens());
    fake_builder::Bind();
    GetPort(&savedPort_);
    messages.clear();
  }

  void TearDown() override {
    CloseExpWindow();
    ShutDownExpWindow();
    SetPort(savedPort_);
    ResetScreenState();
    UnbindBuilderSlots();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    FillVelmarEnvFromSystem();
    ExperimentTest::TearDown();
  }

  static void ResetScreenState() {
    screen_test::ResetExperimentWindow();
    screen_test::ResetWorkPorts();
    screen_test::ForgetRunTimeWindows();
    screen_test::ForgetMouseLines();
    toolkit_test::ForgetWorldRect();
  }

  // Replaces the screens and the desktop; the world rectangle is worked
  // out again.
  void UseScreens(const std::vector<VirtualScreen>& screens) {
    SetVirtualScreens(screens);
    InitWindows();
    FillVelmarEnvFromSystem();
    toolkit_test::ForgetWorldRect();
  }

  // Set-up and opening from a run-time source.
  void Open(FakeSource& source) {
    SetupExpWindow(source.AsSource());
    InitExpWindow(0);
  }
  void OpenWithoutAttributes() {
    SetupExpWindow(reinterpret_cast<Ptr>(-1));
    InitExpWindow(0);
  }

  // The port a source's attribute "Port" describes.
  SInt16 Port(FakeSource& source) { return GetStimPortFromScript(source.AsSource(), "Port"); }
  const StimPortType& PortAt(SInt16 index) { return *StimPort(index); }

  std::vector<std::string> MessageTexts() const { return Texts(); }
  bool Told(const std::string& text) const {
    for (const std::string& t : Texts())
      if (t == text) return true;
    return false;
  }

  // A screen's pixel at a global point, as 0x00RRGGBB.
  static uint32_t ScreenPixel(int h, int v) {
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
      const Rect& r = (**gd).gdRect;
      if (h < r.left || h >= r.right || v < r.top || v >= r.bottom) continue;
      const ScreenImage img = ReadDeviceImage(gd);
      return img.At(h - r.left, v - r.top);
    }
    return 0xDEADBEEF;
  }

  GrafPtr savedPort_ = nullptr;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
