// Stimulus ports: the areas of the experiment window in which screen
// stimuli are shown (rectangle, rounded rectangle or oval; placed and
// sized in pixels or percent of the world; aligned by an alignment point;
// with an optional border and background picture). Owns the port record,
// the port list, the two port readers, the geometry, and the drawing,
// erasing and emptying of ports (StimPortDrawing.cpp).
//
// Every port operation takes an index into `StimPortList`; a negative
// index (an event type the screen device does not serve) draws nothing.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pictures/Picture.h"
#include "stimuli/screen/window/OffscreenBuffers.h"

enum : SInt16 { RECT = 0, ROUNDED = 1, OVAL = 2 };
enum : SInt8 { STIM_PORT_ABSENT = 0, STIM_PORT_EMPTY = 1, STIM_PORT_PRESENT = 2 };

// Position codes of h_align, v_align and the alignment point, as
// ScreenFigureNumberOrPos gives them.
enum : UInt8 { POS_PIXELS = 0, POS_LEADING = 1, POS_TRAILING = 2, POS_CENTER = 3, POS_PERCENT = 4 };

struct StimPortType {
  // The script-given part, compared by compare_stim_ports.
  SInt16 shape;
  SInt16 width;   // pixels, or percent with wRatio; negative: the world's
  SInt16 height;  // the same with hRatio
  SInt16 hpos;
  SInt16 vpos;
  SInt16 v_hotspot;
  SInt16 h_hotspot;
  SInt16 line_width;
  SInt16 bg_pict_name;  // index in Screen_StringList, -1 for none
  SInt8 h_margins;
  SInt8 v_margins;
  UInt8 wRatio : 1;
  UInt8 hRatio : 1;
  UInt8 h_align : 3;
  UInt8 v_align : 3;
  UInt8 v_hotspot_a : 3;
  UInt8 h_hotspot_a : 3;
  // Computed and run-time state.
  Rect rect;  // experiment coordinates
  SInt8 status;
  RgnHandle clipRgn;
  PicHandle bgPict;
  SInt16 use_count;
};

extern ZYMList StimPortList;

// The port named by the attribute `attrib_name` of the attribute source
// `refNum`; the default port when the attribute is absent.
SInt16 GetStimPortFromScript(Ptr refNum, const char* attrib_name);
// A port from a text of up to five values (horizontal position, width,
// vertical position, height, border width) separated by blanks, commas or
// tabs; the default port for a missing or empty text. The text is cut in
// place by the shared tokenizer (SharedTokenizer.h), whose position is left
// after the last value read.
SInt16 ReadStimPortString(char* pstring);
// Computes `rect`, reports an impossible size and builds `clipRgn` when
// the record has none.
void SetStimPortCoordinates(StimPortType* stim_port);
void add_default_port();
SInt16 compare_stim_ports(const void* a, const void* b);
void free_clipRgns();
void ReadStimPortPICTS();

// `bm` null draws into the current port (the experiment window).
void DrawStimPort(SInt16 stim_port_ref, OffscrBitMap* bm);
// `gw` null draws into the current port.
void DrawStimPortToGWorld(SInt16 stim_port_ref, GWorldPtr gw);
void EraseStimPort(SInt16 stim_port_ref);
void EmptyStimPort(SInt16 stim_port_ref);

SInt16 GetDefaultPort();
void SetDefaultPort(SInt16 portNum);

// The port record of an index, or null for a negative or unknown index.
StimPortType* StimPort(SInt16 index);
