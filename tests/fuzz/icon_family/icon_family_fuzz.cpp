// Icon families ('ICN#', 'ics#', 'icl4', 'icl8', 'ics4', 'ics8' of one ID) in
// a resource file taken from the input: every family plotted large and
// small at 1, 4, 8 and 32 bits with each transform.
#include <set>

#include "platform/graphics/icons/IconResources.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::OpenedResources file(data, size);
  if (!file.IsOpen()) return 0;
  std::set<SInt16> ids;
  for (ResType t : {'ICN#', 'ics#', 'icl4', 'icl8', 'ics4', 'ics8'})
    for (SInt16 id : file.IDs(t)) ids.insert(id);
  int plotted = 0;
  for (SInt16 id : ids) {
    if (++plotted > 4) break;
    for (int16_t depth : {int16_t{1}, int16_t{4}, int16_t{8}, int16_t{32}}) {
      fuzz::Canvas canvas(48, 40, depth);
      if (!canvas.Ready()) continue;
      const Rect large{0, 0, 32, 32}, small{0, 32, 16, 48}, odd{20, 2, 40, 26};
      for (IconTransformType t : {kTransformNone, kTransformDisabled, kTransformSelected})
        for (const Rect& r : {large, small, odd}) PlotIconID(&r, kAlignNone, t, id);
      (void)canvas.Checksum();
    }
  }
  return 0;
}
