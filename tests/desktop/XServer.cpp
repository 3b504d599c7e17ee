// Starting an X server on a display number it chooses itself (-displayfd),
// and waiting until it takes connections.
#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace desktop {

namespace {

// One dummy screen wide enough for two heads; its RandR outputs become
// the heads (Xinerama would join them into one display with RandR off).
constexpr const char* kTwoHeadsConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024"
    Virtual 2560 1024
  EndSubSection
EndSection
)";

// Two RandR outputs of the dummy driver, each showing 1280 x 1024, side
// by side on a screen of 2560 x 1024.
bool PlaceTwoHeads(const std::string& display, std::string* error) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) {
    *error = "cannot open " + display;
    return false;
  }
  const Window root = DefaultRootWindow(dpy);
  XRRScreenResources* res = XRRGetScreenResources(dpy, root);
  RRMode mode = 0;
  for (int i = 0; res && i < res->nmode; ++i)
    if (res->modes[i].width == 1280 && res->modes[i].height == 1024) mode = res->modes[i].id;
  bool ok = res && mode && res->noutput >= 2 && res->ncrtc >= 2;
  if (ok) {
    XRRSetScreenSize(dpy, root, 2560, 1024, 677, 271);
    for (int k = 0; k < 2 && ok; ++k) {
      RROutput output = res->outputs[k];
      XRRAddOutputMode(dpy, output, mode);
      ok = XRRSetCrtcConfig(dpy, res, res->crtcs[k], CurrentTime, 1280 * k, 0, mode, RR_Rotate_0, &output, 1) ==
           Success;
    }
  }
  if (!ok) *error = "the dummy driver offers no two outputs of 1280 x 1024";
  if (res) XRRFreeScreenResources(res);
  // A full look at the resources has the server poll its outputs again,
  // as clients that read only the current ones (SDL) need.
  if (XRRScreenResources* again = XRRGetScreenResources(dpy, root)) XRRFreeScreenResources(again);
  int monitors = 0;
  if (XRRMonitorInfo* info = XRRGetMonitors(dpy, root, True, &monitors)) XRRFreeMonitors(info);
  if (ok && monitors != 2) {
    *error = "the server shows " + std::to_string(monitors) + " monitors, not two";
    ok = false;
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return ok;
}

}  // namespace

bool XServer::StartXvfb(const std::string& workDir, std::string* error) {
  return Launch({"/usr/bin/Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, workDir, error);
}

bool XServer::StartTwoHeads(const std::string& workDir, std::string* error) {
  const std::string config = workDir + "/xorg-two-heads.conf";
  std::ofstream(config) << kTwoHeadsConfig;
  // An empty folder of configuration snippets: the machine's own stay out.
  ::mkdir((workDir + "/no-xorg.conf.d").c_str(), 0700);
  return Launch({"/usr/bin/Xorg", "-config", config, "-configdir", workDir + "/no-xorg.conf.d", "-noreset", "-nolisten",
                 "tcp", "-logfile", workDir + "/xorg.log"},
                workDir, error) &&
         PlaceTwoHeads(display_, error);
}

bool XServer::Launch(std::vector<std::string> argv, const std::string& workDir, std::string* error) {
  if (::access(argv[0].c_str(), X_OK) != 0) {
    *error = argv[0] + " is not installed";
    return false;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    *error = "pipe failed";
    return false;
  }
  // The server writes its display number to this descriptor once it is
  // ready; the child keeps it open across exec.
  argv.insert(argv.begin() + 1, {"-displayfd", std::to_string(fds[1])});
  std::vector<std::string> env = BaseEnvironment();
  const bool started = process_.Start(argv, env, workDir, workDir + "/xserver.log", error);
  ::close(fds[1]);
  if (!started) {
    ::close(fds[0]);
    return false;
  }
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buf[32];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    if (!process_.Running()) break;
  }
  ::close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    *error = "the X server gave no display number:\n" + process_.Output();
    process_.Stop();
    return false;
  }
  display_ = ":" + number;
  // Ready means it answers a connection.
  while (std::chrono::steady_clock::now() < end) {
    if (::Display* d = XOpenDisplay(display_.c_str())) {
      XCloseDisplay(d);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *error = "the X server on " + display_ + " does not answer:\n" + process_.Output();
  process_.Stop();
  return false;
}

}  // namespace desktop
