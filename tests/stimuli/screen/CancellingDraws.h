// Drawing procedures that cancel at the first drawing through them, as an
// error report in the middle of a draw does: given to a port, or to every
// world made while a `CancelInNewWorlds` is held, they show what a
// cancelled draw leaves behind. Used inside a shelter (`Completes`).
#pragma once

#include "foundations/messages/ErrorRecovery.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/port/Port.h"

inline QDProcs* CancellingProcs() {
  static QDProcs procs = [] {
    QDProcs p{};
    SetStdProcs(&p);
    p.textProc = [](int16_t, const void*, Point, Point) { DoCancelStack(); };
    p.rectProc = [](GrafVerb, const Rect*) { DoCancelStack(); };
    p.bitsProc = [](const BitMap*, const Rect*, const Rect*, int16_t, RgnHandle) { DoCancelStack(); };
    return p;
  }();
  return &procs;
}

class CancelInNewWorlds {
 public:
  CancelInNewWorlds() {
    gworld_test::SetNewGWorldHook([](GWorldPtr world) { world->grafProcs = CancellingProcs(); });
  }
  ~CancelInNewWorlds() { gworld_test::SetNewGWorldHook(nullptr); }
  CancelInNewWorlds(const CancelInNewWorlds&) = delete;
  CancelInNewWorlds& operator=(const CancelInNewWorlds&) = delete;
};
