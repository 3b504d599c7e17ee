// The screen procedure "ShowDoc": a text file written straight into the
// experiment window in the instructions font, line by line from the top,
// with the inline face markers "@e", "@b" (or "@r") and "@i". Nothing is
// erased first and long lines are not wrapped.
#include <cstdio>

#include "foundations/files/FileRec.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/TextDrawing.h"
#include "script/read/ScriptFiles.h"
#include "stimuli/screen/device/ScreenTypes.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"

namespace {

constexpr int kLineRoom = 256;  // 255 characters and the NUL
constexpr SInt16 kLeft = 20;

// The face an "@" marker selects, or -1 when `c` makes no marker.
int MarkerFace(char c) {
  switch (c) {
    case 'e':
      return normal;
    case 'b':
    case 'r':
      return bold;
    case 'i':
      return italic;
    default:
      return -1;
  }
}

void DrawLine(const char* line) {
  for (const char* p = line; *p; ++p) {
    // Line ends are not drawn, whichever the file has.
    if (*p == '\n' || *p == '\r') continue;
    if (*p == '@') {
      const int face = MarkerFace(p[1]);
      if (face >= 0) {
        TextFace(static_cast<StyleParameter>(face));
        ++p;
        continue;
      }
    }
    DrawChar(static_cast<unsigned char>(*p));
  }
}

}  // namespace

void ShowDoc(char* file_name) {
  FileRec rec{};
  FILE* f = nullptr;
  if (file_name && file_name[0] && Str2FileRec(&rec, file_name) == noErr) f = Fopen(&rec, "r");
  if (!f) {
    std::snprintf(err_msg, sizeof err_msg, "Error opening ShowDoc file \"%s\". {SCR26}",
                  file_name && file_name[0] ? file_name : "NULL");
    ScreenODEVError(err_msg, 0, ALLOW_CANCEL + CANCEL_DEFAULT, nullptr);
    return;
  }
  PortSwitch port(ExperimentWindow.window);
  const SInt16 step = SetFont(INSTRUCTIONS_FONT);
  ExperimentWindow.defaultColor = font_sets[LAST_FONT].forecolor;
  MyRGBForeColor(&ExperimentWindow.defaultColor);
  char line[kLineRoom];
  SInt16 v = 0;
  while (Qor_Fgets(line, kLineRoom, f)) {
    v = static_cast<SInt16>(v + step);
    MoveTo(kLeft, v);
    DrawLine(line);
  }
  std::fclose(f);
  RefreshPort();
}
