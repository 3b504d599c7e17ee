// 'WIND' templates: a window made from the input, black-and-white and in
// colour, shown, brought forward, resized, retitled and disposed of.
#include "platform/windows/Window.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  fuzz::OpenedResources file({{'WIND', 128, data, size}});
  if (!file.IsOpen()) return 0;
  for (bool color : {false, true}) {
    WindowPtr w = color ? GetNewCWindow(128, nullptr, kFirstWindowOfClass)
                        : GetNewWindow(128, nullptr, kFirstWindowOfClass);
    if (!w) continue;
    ShowWindow(w);
    MoveWindow(w, 8, 30, false);
    SelectWindow(w);
    DrawGrowIcon(w);
    Str255 title;
    GetWTitle(w, title);
    SetWTitle(w, title);
    SizeWindow(w, 40, 30, true);
    Rect r;
    GetWindowBounds(w, kWindowStructureRgn, &r);
    DisposeWindow(w);
  }
  return 0;
}
