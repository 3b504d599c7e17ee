// 'cicn' colour icons: the input read from bytes and by resource ID,
// plotted at 1, 8 and 32 bits, scaled and with each transform.
#include "platform/graphics/icons/IconResources.h"
#include "support/FuzzSupport.h"

namespace {

void Plot(CIconHandle icon) {
  for (int16_t depth : {int16_t{1}, int16_t{8}, int16_t{32}}) {
    fuzz::Canvas canvas(40, 40, depth);
    if (!canvas.Ready()) continue;
    const Rect natural{2, 2, 34, 34}, scaled{0, 0, 7, 13};
    PlotCIcon(&natural, icon);
    PlotCIcon(&scaled, icon);
    for (IconTransformType t : {kTransformNone, kTransformDisabled, kTransformSelected})
      PlotCIconHandle(&natural, kAlignNone, t, icon);
    (void)canvas.Checksum();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (CIconHandle icon = NewCIconFromBytes(data, size)) {
    Plot(icon);
    DisposeCIcon(icon);
  }
  fuzz::OpenedResources file({{'cicn', 128, data, size}});
  if (!file.IsOpen()) return 0;
  if (CIconHandle icon = GetCIcon(128)) {
    Plot(icon);
    DisposeCIcon(icon);
  }
  return 0;
}
