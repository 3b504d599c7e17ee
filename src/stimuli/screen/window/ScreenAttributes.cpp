// The experiment's screen attributes and the screen parameters that follow.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "runtime/ShellHooks.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/ScreenKeywords.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/window/ScreenWorld.h"
#include "toolkit/drawing/WorldRect.h"

using screen_internal::HasKeyword;
using screen_internal::Keyword;
using screen_internal::ScreenMessage;

namespace {

// Fills the globals that the experiment window opens with, in two steps. get_screen_attribs reads
// colours, forced monitor, origin, monitor order and flags through one AttributeSource;
// get_screen_params then takes the colour depth from the screens and works out the window's
// rectangles. The monitor choice comes before the origin because it sets getWorldRect, on which
// both the origin and the rectangles depend.
constexpr size_t kValueSize = 512;
constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;
Ptr const kNoAttributes = reinterpret_cast<Ptr>(-1);

// Where the screen attributes come from for one set-up.
class AttributeSource {
 public:
  explicit AttributeSource(Ptr attribRef) : ref_(attribRef) {
    // Only a null reference looks up the current experiment, and it also publishes the entry in
    // the global experimentEntry.
    if (ref_ == nullptr) experimentEntry = entry_ = shellHooks.GetCurExpEntry(0);
  }

  // The first value of `name` into `value` ("" when it has none); false
  // when the attribute is absent.
  bool Read(const char* name, char* value) const {
    // Emptied first, so callers can test the text even after a false return. The buffer must hold
    // kValueSize bytes.
    value[0] = 0;
    if (!*name || ref_ == kNoAttributes) return false;
    if (ref_ == nullptr) {
      if (!entry_ || !LocateAttrib(entry_, name)) return false;
      const char* text = GetAttribTok(entry_, name, 0);
      std::snprintf(value, kValueSize, "%s", text ? text : "");
      return true;
    }
    char lookFor[256];
    std::snprintf(lookFor, sizeof lookFor, "%s", name);
    return get_attribs(ref_, 0, lookFor, value) != 0;
  }

  // Every value of `name`, as texts.
  std::vector<std::string> ReadAll(const char* name) const {
    std::vector<std::string> out;
    if (!*name || ref_ == kNoAttributes) return out;
    if (ref_ == nullptr) {
      EntryRef* attrib = entry_ ? LocateAttrib(entry_, name) : nullptr;
      if (!attrib) return out;
      SInt16 count = 0;
      TokenValue* toks = GetToksWithVersions(attrib, &count, nullptr);
      if (!toks) return out;
      for (SInt16 i = 0; i < count; ++i) {
        char text[64];
        // Numbers become text, so 2 gives "2" and both sources yield the same form. Tokens of
        // other kinds are skipped, so the result can be shorter than `count`.
        if (toks[i].flags == number_tok_info) {
          std::snprintf(text, sizeof text, "%g", static_cast<double>(toks[i].result.number));
          out.emplace_back(text);
        } else if (toks[i].flags == string_tok_info && toks[i].result.string) {
          out.emplace_back(toks[i].result.string);
        }
      }
      // The strings were copied into `out`, so the tokens can go.
      FreeToks(toks, count);
      return out;
    }
    char lookFor[256];
    std::snprintf(lookFor, sizeof lookFor, "%s", name);
    Ptr values = nullptr, sources = nullptr;
    const SInt16 count = get_attribs_and_info(ref_, 0, lookFor, &values, &sources);
    for (SInt16 i = 0; i < count; ++i)
      if (const char* v = get_stim_value(values, i)) out.emplace_back(v);
    // Released only after the loop, which reads from these lists.
    if (sources) done_with_source_list(sources);
    if (values) done_with_stim_values(values);
    return out;
  }

 private:
  Ptr ref_;
  EntryRef* entry_ = nullptr;
};

void WarnInvalidMonitor() {
  // The text is built before the number is replaced, so the message shows the rejected one.
  std::snprintf(err_msg, sizeof err_msg, "%hd is not a valid monitor number.\rUse main monitor instead?",
                forceOneMonitor);
  MsgPrint(ScreenMessage(SUSW), 2, err_msg, ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
  forceOneMonitor = 1;
}

// The screen the window covers when one is forced.
void ChooseOneScreen() {
  // A negative number is replaced by 1 here, and the walk below then looks for the first active
  // screen.
  if (forceOneMonitor < 0) WarnInvalidMonitor();
  GDHandle chosen = nullptr;
  SInt16 counted = 0;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    // Inactive devices are not counted. With an active, an inactive and an active screen in the
    // list, number 2 picks the third device.
    if (!TestDeviceAttribute(gd, screenDevice) || !TestDeviceAttribute(gd, screenActive)) continue;
    if (++counted == forceOneMonitor) {
      chosen = gd;
      break;
    }
  }
  // Reached when the number is above the count of active screens, such as 3 with two screens. The
  // head of the device list is used and forceOneMonitor becomes 1.
  if (!chosen) {
    WarnInvalidMonitor();
    chosen = GetDeviceList();
  }
  forced_device = chosen;
  screenWorldRect = chosen ? (**(**chosen).gdPMap).bounds : Rect{};
  // From here on ReadOrigin and get_screen_params see just the chosen screen as the world.
  getWorldRect = screenGetWorldRect;
}

void ReadOrigin(const AttributeSource& source) {
  Rect W;
  getWorldRect(&W);
  Point& origin = ExperimentWindow.origin;
  // Point takes the vertical value first. This default stands when the attribute is absent or
  // empty.
  origin = Point{W.top, W.left};
  char value[kValueSize];
  if (!source.Read(Keyword(SUOAS), value) || !value[0]) return;
  // The test for SUUPS with SULTS must precede the tests for either alone, or one of them would
  // catch the pair. Text without these keywords is read as horizontal then vertical, so "400 300"
  // gives h 400, v 300.
  if (HasKeyword(value, SUMNS) || HasKeyword(value, SORGS)) {
    origin = Point{0, 0};
  } else if (HasKeyword(value, SUUPS) && HasKeyword(value, SULTS)) {
    origin = Point{W.top, W.left};
  } else if (HasKeyword(value, SUUPS) || HasKeyword(value, SUTPS)) {
    origin = Point{W.top, 0};
  } else if (HasKeyword(value, SULTS)) {
    origin = Point{0, W.left};
  } else if (std::sscanf(value, "%hd %hd", &origin.h, &origin.v) < 2) {
    // What was read stays; the world's top-left stands for the rest.
    MsgPrint(ScreenMessage(SUSE), 0, ScreenMessage(SUUTROM), kCancelOnly, LogFP);
  }
}

void ReadMonitorOrder(const AttributeSource& source) {
  const std::vector<std::string> values = source.ReadAll(Keyword(SUMOS));
  const char* first = values.empty() ? Keyword(SURANS) : values.front().c_str();
  // The old array is dropped in every case. The named orders leave it null, and it is made when
  // the window opens.
  if (monitorOrder) Free(monitorOrder);
  monitorOrder = nullptr;
  totMonitors = 1;
  if (values.empty() || HasKeyword(first, SURANS)) {
    monitorOrderType = MONITOR_ORDER_RANDOM;
  } else if (HasKeyword(first, SUSQS)) {
    monitorOrderType = MONITOR_ORDER_SEQUENTIAL;
  } else if (HasKeyword(first, SUROTS)) {
    monitorOrderType = MONITOR_ORDER_ROTATE;
  } else {
    // The cap of 1000 also keeps the count within a 16-bit integer.
    const SInt16 count = static_cast<SInt16>(values.size() > 1000 ? 1000 : values.size());
    monitorOrder = reinterpret_cast<SInt16*>(Malloc(static_cast<SInt32>(count * sizeof(SInt16))));
    if (!monitorOrder) return;
    for (SInt16 i = 0; i < count; ++i) {
      int n = 0;
      // `n` starts at 0, so text that is not a number gives entry 0. %i also accepts prefixes:
      // "0x10" reads as 16 and "010" as 8.
      std::sscanf(values[static_cast<size_t>(i)].c_str(), "%i", &n);
      monitorOrder[i] = static_cast<SInt16>(n);
    }
    totMonitors = count;
    monitorOrderType = MONITOR_ORDER_LIST;
  }
}

void ReadFlags(const AttributeSource& source) {
  ExperimentWindowFlags& f = ExperimentWindow.flags;
  // These values hold only when the flags attribute is absent. Once it is present, a value without
  // a port keyword gives TRIAL_PORTS, not EVENT_PORTS.
  screen_debug = 0;
  f.stim_port_mode = EVENT_PORTS;
  f.save_screen = 1;
  f.unsual_screen_present = 0;
  char value[kValueSize];
  if (!source.Read(Keyword(SUFLGS), value)) return;
  screen_debug = HasKeyword(value, SUODMS) || HasKeyword(value, SUMONS) ? 1 : 0;
  // SUNDSPS is tested first, so it wins when both port keywords appear.
  f.stim_port_mode = HasKeyword(value, SUNDSPS)   ? NO_PORTS
                     : HasKeyword(value, SUEDSPS) ? EVENT_PORTS
                                                  : TRIAL_PORTS;
  f.save_screen = HasKeyword(value, SUNSSS) ? 0 : 1;
  f.unsual_screen_present = HasKeyword(value, SUUSS) ? 1 : 0;
}

}  // namespace

namespace screen_internal {

void get_screen_attribs(Ptr attribRef) {
  const AttributeSource source(attribRef);
  char value[kValueSize];
  // Both names set the same field, and SUFCAS is read last, so its colour stands when each gives
  // one.
  for (SInt16 slot : {SUDCAS, SUFCAS})
    if (source.Read(Keyword(slot), value) && value[0]) ReadStyleColor(value, &ExperimentWindow.defaultColor);
  if (source.Read(Keyword(SUBCAS), value) && value[0]) ReadStyleColor(value, &ExperimentWindow.backColor);
  // atoi returns 0 for text that does not start with a number, which means every screen is used.
  if (source.Read("SingleMonitor", value) && value[0]) forceOneMonitor = static_cast<SInt16>(std::atoi(value));
  if (forceOneMonitor == 0)
    getWorldRect = GetWorldRect;
  else
    ChooseOneScreen();
  ReadOrigin(source);
  ReadMonitorOrder(source);
  ReadFlags(source);
}

void get_screen_params() {
  const OSErr err = SysEnvirons(1, &theWorld);
  if (err != noErr) {
    std::snprintf(err_msg, sizeof err_msg, ScreenMessage(SUSEM), static_cast<int>(err));
    // After the report the set-up goes on with whatever `theWorld` holds.
    MsgPrint(ScreenMessage(SUSE), 0, err_msg, kCancelOnly, LogFP);
  }
  if (theWorld.hasColorQD) {
    const Rect desktop = (**GetGrayRgn()).rgnBBox;
    // The depth comes from the deepest screen meeting the desktop's bounding box, or from the main
    // device when there is none.
    GDHandle deepest = GetMaxDevice(&desktop);
    Qor_colorDepth = GetDeviceDepth(deepest ? deepest : GetMainDevice());
  } else {
    Qor_colorDepth = 1;
  }
  ExperimentWindowType& ew = ExperimentWindow;
  getWorldRect(&ew.rect);
  ew.localCoords = ew.rect;
  // Subtracting the origin turns global into experiment coordinates. A world from (0, 0) to (800,
  // 600) with its origin at h 400, v 300 runs from (-400, -300) to (400, 300).
  OffsetRect(&ew.localCoords, static_cast<SInt16>(-ew.origin.h), static_cast<SInt16>(-ew.origin.v));
}

}  // namespace screen_internal
