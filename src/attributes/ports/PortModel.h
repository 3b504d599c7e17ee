// Screen ports and points as the Positions editor holds them: the port and
// point records read from the script, the position modes and other
// enumerations, the records behind open port and point windows, and the
// editor's globals (valid during one editor call, which is never
// re-entered).
//
// Names (`name`, `origName`) are length-prefixed while the editor runs and
// NUL-terminated only around a script write; `entryName` is always
// NUL-terminated. Records come from `Malloc` and go back with `Free`.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

// Position modes, one per axis.
enum : short {
  pa_none = 0,    // absolute pixels
  pa_center = 1,  // the middle of the span
  pa_left = 2,    // its start (top vertically)
  pa_right = 3,   // its end (bottom vertically)
  percentage = 4, // n percent of the span
};

enum : short { type_box = 0, type_point = 1 };
enum : short { rect_shape = 1, round_shape = 2, ellip_shape = 3 };
enum : short { new_no_points = 1, new_one_point = 2, new_square = 3, new_cross = 4, new_circle = 5 };
enum : short { click_none = 0, click_onPoint = 1, click_onBox = 2, click_sizeBox = 3 };

constexpr short kPortNameSize = 256;

struct GBBox;

struct GBPoint {
  GBPoint* next;
  Point where;      // in the unit of the mode; center, left and right store the pixels back
  Point realWhere;  // on the screen, as last drawn
  short horiz_p, vert_p;
  short horiz_a, vert_a;  // 1 center, 2 left (top), 3 right (bottom)
  Rect textBox;           // the label as last drawn; 4 by 4 around an alignment point
  char relToBox_h, relToBox_v;  // 1: measured in the owning port
  short auto_hp;                // alignment point only: follows the port's modes
  char entryName[kPortNameSize];
  char origName[kPortNameSize];
  char name[kPortNameSize];
  GBBox* owner;
  char locked, fixed;
  EntryRef* notEntry;  // held by the edited attribute itself (an owner share)
  short selected;
  short cur_P_p_h, cur_P_p_v, cur_P_a_h, cur_P_a_v;
  WindowPtr wind;
  Point windowPos;  // -1, -1 when none is stored
  short display;
  short cur;
};

struct GBBox {
  GBPoint* points;  // the alignment point first, the port's own points after it
  GBBox* next;
  short thickness;
  short height, width;          // pixels, or percent when the flag is set
  short realHeight, realWidth;  // pixels, as last computed
  short heightPer, widthPer;    // 0 pixels; nonzero (4 as read) percent
  Point realWhere;              // top-left on the screen, as last computed
  Point where;                  // the alignment point on the screen, in the unit of the mode
  Point realHot;                // the alignment point on the screen, as last computed
  short vert_p, horiz_p;
  short shape;
  GBPoint* hotspot;  // the same record as `points`
  char entryName[kPortNameSize];
  char origName[kPortNameSize];
  char name[kPortNameSize];
  char locked;
  char fixed;
  EntryRef* notEntry;
  short selected;
  short cur_B_h, cur_B_v, cur_shapes;
  WindowPtr wind;
  Point windowPos;
  short display;
  short cur;
};

// The reference constant of an open port or point window; `type` first.
struct BoxWindow {
  short type;  // type_box
  GBBox* box;
};
struct PointWindow {
  short type;  // type_point
  GBPoint* point;
};

// The editor's globals.
extern GBBox* boxes;       // the port list
extern GBBox* screenPort;  // "Entire Screen"
extern GBBox* curBox;      // the port the attribute names
extern GBPoint* curPoint;  // in point mode, the point it names
extern short point_mode;
extern short regMode;  // highlighting follows the `selected` flags
extern short entry_locked;
extern short swidth, sheight;
extern Rect GBScreenRect;
extern short useColor;
extern char portNameBuffer[kPortNameSize];
extern WindowPtr area;          // the experiment window the area is drawn in
extern ListHandle portsList;    // the controls window's lists; null while none
extern ListHandle pointsList;
extern MenuHandle shapeMenu;    // menu 702

constexpr short kShapeMenuID = 702;

// Texts the model uses in the script.
inline constexpr const char kEntireScreen[] = "Entire Screen";
inline constexpr const char kPortNames[] = "PortNames";
inline constexpr const char kPortDefinitions[] = "PortDefinitions";
inline constexpr const char kPositionDefinitions[] = "PositionDefinitions";
inline constexpr const char kAlignmentPointName[] = "Alignment Point";
