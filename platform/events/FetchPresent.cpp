// Showing what was drawn wherever a person waits. Every fetch of events
// (the event loop's pass, modal and modeless dialog loops, control and
// text tracking, drags, menus) and every Delay first hands what was drawn
// since the last look to the display, so no loop of the program needs a
// present of its own. Only the event thread presents: device threads read
// the key map too.
//
// MENTOVA_PLANT_DROP_PRESENT is a test-only build flag: it drops this
// present, so the desktop suite can show that its start-up test fails
// without it.
#include "platform/events/EventsDetail.h"
#include "platform/screen/Screen.h"

void events_detail::PresentWhatWasDrawn() {
#ifndef MENTOVA_PLANT_DROP_PRESENT
  if (OnEventThread()) PresentDrawn();
#endif
}
