// The port list, the two port readers and the port geometry.
#include "stimuli/screen/window/StimPorts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Geometry.h"
#include "runtime/devices/SharedTokenizer.h"
#include "runtime/experiment/BuilderManager.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/picture/PictureFiles.h"
#include "stimuli/screen/device/ScreenKeywords.h"
#include "stimuli/screen/device/ScreenParsers.h"

using screen_internal::ScreenMessage;

// Port definitions, from script attributes or plain text, become records in this list, and the
// rest of the program refers to them by index. Both readers fill a fresh record and hand it to
// AddPort, which works out its geometry and returns the index of an equal port or of the new one.
// Sizes and positions are figured from ExperimentWindow, so its rectangles must be set before
// ports are read. Background pictures are loaded in a separate pass, and one call releases regions
// and pictures while the records stay listed.
ZYMList StimPortList = nullptr;

namespace {

// Room for one attribute value; longer values are cut by the builder.
constexpr size_t kValueSize = 512;
constexpr const char* kPortSeparators = " ,\t";

StimPortType NewPortRecord() {
  StimPortType rec{};
  // Zero is a valid index in Screen_StringList, so "no picture" needs -1. The zero fill leaves
  // clipRgn null, which makes SetStimPortCoordinates build a region.
  rec.bg_pict_name = -1;
  return rec;
}

// Value `which` of a port definition: position, size and border width.
void ReadPortValue(StimPortType* rec, SInt16 which, const char* text) {
  SInt16 code = 0;
  switch (which) {
    case 0:
      ScreenFigureNumberOrPos(text, &rec->hpos, &code, 0, POS_CENTER);
      rec->h_align = static_cast<UInt8>(code);
      break;
    case 1:
      // A negative width without the ratio flag is taken by SetStimPortCoordinates as the full
      // width of the world.
      ScreenFigureNumberOrPos(text, &rec->width, &code, -1, POS_PIXELS);
      // Any code except POS_PIXELS sets the flag, and the number is then scaled as a percentage of
      // the world's width.
      rec->wRatio = code != POS_PIXELS;
      break;
    case 2:
      ScreenFigureNumberOrPos(text, &rec->vpos, &code, 0, POS_CENTER);
      rec->v_align = static_cast<UInt8>(code);
      break;
    case 3:
      ScreenFigureNumberOrPos(text, &rec->height, &code, -1, POS_PIXELS);
      rec->hRatio = code != POS_PIXELS;
      break;
    case 4: ScreenFigureNumberOrPos(text, &rec->line_width, &code, 1, POS_PIXELS); break;
    default: break;
  }
}

UInt8 DefaultHotspotCode(UInt8 align) {
  // A port aligned to an edge is by default held by that same edge; pixel, percent and centred
  // positions hold it by its middle.
  return align == POS_LEADING || align == POS_TRAILING ? align : static_cast<UInt8>(POS_CENTER);
}

// Adds the record unless an equal one is listed; the index either way. An
// equal port keeps its own region, so the new one goes.
SInt16 AddPort(StimPortType* rec) {
  // This runs before the search, so an impossible size is reported even for a port already listed,
  // and the region it builds needs disposing when a match is found.
  SetStimPortCoordinates(rec);
  const SInt16 found = IsInList(StimPortList, rec);
  if (found >= 0) {
    if (rec->clipRgn) DisposeRgn(rec->clipRgn);
    rec->clipRgn = nullptr;
    return found;
  }
  // From here the region belongs to the listed record and is disposed by free_clipRgns.
  return AddToZYMList(StimPortList, rec, 0);
}

// Both lists sit in one struct so that a single cancel procedure can release them through one
// pointer.
struct PortLists {
  Ptr values = nullptr;
  Ptr sources = nullptr;
};

void ReleasePortLists(LogicalAddress info) {
  auto* lists = static_cast<PortLists*>(info);
  if (lists->values) done_with_stim_values(lists->values);
  if (lists->sources) done_with_source_list(lists->sources);
  // Clearing the pointers makes a second call release nothing, whether it comes from the reader or
  // from a cancel.
  lists->values = lists->sources = nullptr;
}

// The sub-attribute `name` of the port's source into `buffer`; false when absent.
bool SubAttribute(Ptr sources, const char* name, char* buffer) {
  buffer[0] = 0;
  if (!sources) return false;
  char lookFor[64];
  std::snprintf(lookFor, sizeof lookFor, "%s", name);
  return get_attribs(sources, 0, lookFor, buffer) != 0;
}

void ReadSubAttributes(StimPortType* rec, Ptr sources) {
  char value[kValueSize];
  SInt16 code = 0;
  // These defaults come from the alignments, so the five positional values must have been read
  // before this method is called.
  const UInt8 hDefault = DefaultHotspotCode(rec->h_align), vDefault = DefaultHotspotCode(rec->v_align);
  rec->h_hotspot_a = hDefault;
  rec->v_hotspot_a = vDefault;
  if (SubAttribute(sources, "AlignmentPoint", value)) {
    // Split here rather than with the shared tokenizer, which a caller may
    // have under way.
    char* save = nullptr;
    const char* first = strtok_r(value, " ", &save);
    // With a single word in the value, second is null and the vertical default code goes with it
    // to the parser.
    const char* second = first ? strtok_r(nullptr, " ", &save) : nullptr;
    ScreenFigureNumberOrPos(first, &rec->h_hotspot, &code, 0, hDefault);
    rec->h_hotspot_a = static_cast<UInt8>(code);
    ScreenFigureNumberOrPos(second, &rec->v_hotspot, &code, 0, vDefault);
    rec->v_hotspot_a = static_cast<UInt8>(code);
  }
  rec->shape = RECT;
  if (SubAttribute(sources, "Shape", value) && !stristr(value, "rect")) {
    if (stristr(value, "round"))
      rec->shape = ROUNDED;
    else if (stristr(value, "oval"))
      rec->shape = OVAL;
  }
  // A width given by name replaces the one read as the fifth positional value. Text that does not
  // start with a number gives 0, which means no border.
  if (SubAttribute(sources, "BorderWidth", value)) rec->line_width = static_cast<SInt16>(std::atoi(value));
  // Only the name's index is kept here; ReadStimPortPICTS loads the picture itself.
  if (SubAttribute(sources, "BackGroundPict", value) && Screen_StringList)
    rec->bg_pict_name = AddToZYMList(Screen_StringList, value, 1);
}

void ReportSize(const char* format, const char* rectText) {
  std::snprintf(err_msg, sizeof err_msg, format, rectText);
  MsgPrint(ScreenMessage(SUSE), 0, err_msg, ALLOW_CANCEL + CANCEL_DEFAULT, LogFP);
}

// Multiplying first keeps the fraction: 50 percent of 1024 is 51200 / 100 = 512, whereas 50 / 100
// alone would be 0.
SInt16 Scaled(SInt32 whole, SInt32 percent) { return PinToPlane(whole * percent / 100); }

// Where an edge lies for a position code along an axis of length `world`
// that starts at `local`.
SInt32 EdgeFor(UInt8 code, SInt16 value, SInt32 local, SInt32 world) {
  // With local 0 and world 1024, trailing gives 1024, centre 512 and 25 percent 256. A pixel value
  // is returned as it stands, without adding local.
  switch (code) {
    case POS_LEADING: return 0;
    case POS_TRAILING: return local + world;
    case POS_CENTER: return local + world / 2;
    case POS_PERCENT: return local + value * world / 100;
    default: return value;
  }
}

// The offset of the alignment point inside a port of size `size`.
SInt32 HotspotOffset(UInt8 code, SInt16 value, SInt32 size, SInt16 lineWidth) {
  // The edge cases count the border as part of the port. For size 200 and border 4 at a trailing
  // edge of 1024, the offset is 204, so the port spans 820 to 1020 and its border ends at 1024.
  switch (code) {
    case POS_LEADING: return -lineWidth;
    case POS_TRAILING: return lineWidth + size;
    case POS_CENTER: return size / 2;
    case POS_PERCENT: return size * value / 100;
    default: return value;
  }
}

}  // namespace

StimPortType* StimPort(SInt16 index) {
  // A missing list is treated like a bad index, so callers need to test only for null.
  if (index < 0 || !StimPortList || index >= StimPortList->count) return nullptr;
  return static_cast<StimPortType*>(GetFromList(StimPortList, index));
}

SInt16 compare_stim_ports(const void* a, const void* b) {
  const auto* x = static_cast<const StimPortType*>(a);
  const auto* y = static_cast<const StimPortType*>(b);
  // Only the definition is compared, not the rectangle, status or handles. On a 1024-pixel world,
  // 50 percent and 512 pixels therefore remain two different ports.
  const bool same = x->shape == y->shape && x->width == y->width && x->height == y->height && x->hpos == y->hpos &&
                    x->vpos == y->vpos && x->v_hotspot == y->v_hotspot && x->h_hotspot == y->h_hotspot &&
                    x->line_width == y->line_width && x->bg_pict_name == y->bg_pict_name &&
                    x->h_margins == y->h_margins && x->v_margins == y->v_margins && x->wRatio == y->wRatio &&
                    x->hRatio == y->hRatio && x->h_align == y->h_align && x->v_align == y->v_align &&
                    x->v_hotspot_a == y->v_hotspot_a && x->h_hotspot_a == y->h_hotspot_a;
  // The result says equal or different and gives no order, so it cannot serve for sorting.
  return same ? 0 : 1;
}

SInt16 GetStimPortFromScript(Ptr refNum, const char* attrib_name) {
  StimPortType rec = NewPortRecord();
  PortLists lists;
  char lookFor[256];
  std::snprintf(lookFor, sizeof lookFor, "%s", attrib_name ? attrib_name : "");
  const SInt16 found = get_attribs_and_info(refNum, 0, lookFor, &lists.values, &lists.sources);
  if (found == 0) {
    ReleasePortLists(&lists);
    return GetDefaultPort();
  }
  // Reading and AddPort can put up messages that the user may cancel. The entry points at a local
  // variable, so it must be popped before this method returns.
  PushCancelProc(ReleasePortLists, &lists);
  for (SInt16 which = 0; which < 5; ++which) ReadPortValue(&rec, which, get_stim_value(lists.values, which));
  ReadSubAttributes(&rec, lists.sources);
  const SInt16 index = AddPort(&rec);
  ReleasePortLists(&lists);
  PopCancelProc();
  return index;
}

SInt16 ReadStimPortString(char* pstring) {
  if (!pstring || !*pstring) return GetDefaultPort();
  StimPortType rec = NewPortRecord();
  char* token = SharedToken(pstring, kPortSeparators);
  if (!token) return GetDefaultPort();
  for (SInt16 which = 0; which < 5; ++which) {
    ReadPortValue(&rec, which, token);
    // The next token is fetched only for the first four values, which leaves the tokenizer right
    // after the fifth. For "100 200", the last three values are read from null, and no further
    // call is made once a token is missing.
    if (which < 4) token = token ? SharedToken(nullptr, kPortSeparators) : nullptr;
  }
  // Unlike the script reader, this one holds the port by its centre even when it is aligned to an
  // edge.
  rec.h_hotspot_a = rec.v_hotspot_a = POS_CENTER;
  rec.shape = RECT;
  return AddPort(&rec);
}

void SetStimPortCoordinates(StimPortType* p) {
  const Rect& world = ExperimentWindow.rect;
  const Rect& L = ExperimentWindow.localCoords;
  const SInt32 WW = world.right - world.left, WH = world.bottom - world.top;
  // The ratio flag is tested first, so only an unscaled negative width stands for the whole world.
  const SInt32 w = p->wRatio ? Scaled(WW, p->width) : p->width < 0 ? WW : p->width;
  const SInt32 h = p->hRatio ? Scaled(WH, p->height) : p->height < 0 ? WH : p->height;
  const SInt32 left = EdgeFor(p->h_align, p->hpos, L.left, WW);
  const SInt32 top = EdgeFor(p->v_align, p->vpos, L.top, WH);
  const SInt32 dx = HotspotOffset(p->h_hotspot_a, p->h_hotspot, w, p->line_width);
  const SInt32 dy = HotspotOffset(p->v_hotspot_a, p->v_hotspot, h, p->line_width);
  // The rectangle's order is top, left, bottom, right. A centred width of 200 in a world of 1024
  // starting at 0 runs from 512 - 100 = 412 to 612.
  p->rect = Rect{PinToPlane(top - dy), PinToPlane(left - dx), PinToPlane(top + h - dy), PinToPlane(left + w - dx)};

  char rectText[96];
  std::snprintf(rectText, sizeof rectText, "top %hd, bottom %hd, left %hd, right %hd", p->rect.top, p->rect.bottom,
                p->rect.left, p->rect.right);
  // The reports come before the region is made, so a cancel here leaves none behind. If the user
  // goes on, the port keeps its size as given.
  if (w <= 0) ReportSize("Stimulus port width is \xB2 0\r(%s)", rectText);
  if (w > WW) ReportSize("Stimulus port is wider than the screen\r(%s)", rectText);
  if (h <= 0) ReportSize("Stimulus port height is \xB2 0\r(%s)", rectText);
  if (h > WH) ReportSize("Stimulus port is taller than the screen\r(%s)", rectText);

  // An existing region is kept even though rect was just recomputed; only a record with a null
  // clipRgn gets a new one.
  if (p->clipRgn) return;
  p->clipRgn = NewRgn();
  if (!p->clipRgn) return;
  switch (p->shape) {
    case RECT: RectRgn(p->clipRgn, &p->rect); break;
    case ROUNDED:
      // The corner ovals take an eighth of each side: a port of 400 by 200 gets corners of 50 by
      // 25.
      RoundRectRgn(p->clipRgn, &p->rect, static_cast<SInt16>((p->rect.right - p->rect.left) / 8),
                   static_cast<SInt16>((p->rect.bottom - p->rect.top) / 8));
      break;
    case OVAL: OvalRgn(p->clipRgn, &p->rect); break;
    // An unknown shape gets an empty region, so nothing is framed or erased through it as a full
    // rectangle.
    default: SetEmptyRgn(p->clipRgn); break;
  }
}

void add_default_port() {
  if (!StimPortList) {
    AssertFailure("StimPortList", 47, "StimPorts");
    return;
  }
  // The zeroed codes mean pixels, so both edges and alignment offsets are 0 and the port covers
  // the world's size from local (0, 0). It is appended without a search for an equal one and is
  // not made the default here.
  StimPortType rec = NewPortRecord();
  rec.width = static_cast<SInt16>(ExperimentWindow.rect.right - ExperimentWindow.rect.left);
  rec.height = static_cast<SInt16>(ExperimentWindow.rect.bottom - ExperimentWindow.rect.top);
  rec.shape = RECT;
  SetStimPortCoordinates(&rec);
  AddToZYMList(StimPortList, &rec, 0);
}

void free_clipRgns() {
  if (!StimPortList) return;
  for (SInt16 i = 0; i < StimPortList->count; ++i) {
    StimPortType* p = StimPort(i);
    if (p->clipRgn) DisposeRgn(p->clipRgn);
    if (p->bgPict) KillPicture(p->bgPict);
    // Null handles prevent a second disposal and let SetStimPortCoordinates build a region again.
    // The records stay, so indexes held elsewhere remain valid.
    p->clipRgn = nullptr;
    p->bgPict = nullptr;
  }
}

void ReadStimPortPICTS() {
  if (!StimPortList) return;
  for (SInt16 i = static_cast<SInt16>(StimPortList->count - 1); i >= 0; --i) {
    const StimPortType* p = StimPort(i);
    // Ports that already have their picture are skipped, so the pass can be repeated after more
    // ports are added.
    if (p->bgPict || p->bg_pict_name < 0 || !Screen_StringList) continue;
    const char* stored = static_cast<const char*>(GetFromList(Screen_StringList, p->bg_pict_name));
    if (!stored) continue;
    char name[256];
    std::snprintf(name, sizeof name, "%s", stored);
    PicHandle pict = nullptr;
    ReadPICTFileOrRSRC(name, &pict);
    // The port is looked up again because a pointer taken before the file was read might no longer
    // be good if the list changed meanwhile.
    if (StimPortType* again = StimPort(i)) again->bgPict = pict;
  }
}

SInt16 GetDefaultPort() { return ExperimentWindow.defaultPort; }

void SetDefaultPort(SInt16 portNum) { ExperimentWindow.defaultPort = portNum; }
