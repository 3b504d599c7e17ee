// 'ICON' resources and one-bit icon blocks: the input read by ID and as a
// handle of its own size, plotted at 1, 8 and 32 bits with each transform.
#include "platform/graphics/icons/IconResources.h"
#include "platform/memory/Memory.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::OpenedResources file({{'ICON', 128, data, size}});
  if (!file.IsOpen()) return 0;
  Handle own = nullptr;
  if (PtrToHand(data, &own, static_cast<Size>(size)) != noErr) return 0;
  for (int16_t depth : {int16_t{1}, int16_t{8}, int16_t{32}}) {
    fuzz::Canvas canvas(40, 40, depth);
    if (!canvas.Ready()) continue;
    const Rect whole{2, 2, 34, 34}, small{4, 4, 20, 20};
    if (Handle icon = GetIcon(128)) PlotIcon(&whole, icon);
    for (IconTransformType t : {kTransformNone, kTransformDisabled, kTransformSelected}) {
      PlotIconHandle(&whole, kAlignNone, t, own);
      PlotIconHandle(&small, kAlignNone, t, own);
    }
    (void)canvas.Checksum();
  }
  DisposeHandle(own);
  return 0;
}
