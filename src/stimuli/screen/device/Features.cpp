// The "Feature" keywords and their bits.
#include "stimuli/screen/device/Features.h"

#include "foundations/lists/StringUtils.h"

namespace {

// Turns a "Feature" text into a bit mask by searching it for each word of a fixed table.
struct FeatureWord {
  const char* word;
  SInt16 bit;
};

constexpr FeatureWord kFeatures[] = {
    {"INVERT_BUF", INVERT_BUF},       {"DEGRADE_BUF", DEGRADE_BUF}, {"PICT_ACTUAL_SIZE", PICT_ACTUAL_SIZE},
    {"CLEAR_MASKED", CLEAR_MASKED},   {"COPY_OR", COPY_OR},         {"OVERLAY", OVERLAY},
    {"STAY_PUT", STAY_PUT},           {"FOLLOW", FOLLOW},           {"KEEP_PICT", KEEP_PICT},
    {"DRAW_MASKED", DRAW_MASKED},     {"DEFAULT_COLORS", DEFAULT_COLORS},
};

}  // namespace

void read_features(const char* string, SInt16* feature) {
  *feature = 0;
  // "NONE" wins over other words: "INVERT_BUF,KEEP_PICT" gives 0x0401, but adding "NONE" gives 0.
  if (!string || stristr(string, "NONE")) return;
  for (const FeatureWord& f : kFeatures)
    if (stristr(string, f.word)) *feature = static_cast<SInt16>(*feature | f.bit);
}
