// The X server's raw key and button events, read on a connection and a
// thread of their own: where the kernel's devices cannot be read, each
// press and release is recorded in an ArrivalBook as soon as it comes off
// the connection, however late the run loop looks at SDL's queue.
//
// Raw events (XInput 2) come for every key and button of the server,
// whichever window has the focus; the back end takes a stamp only for an
// event of its own window. The connection is used only by the thread.
#pragma once

#include <memory>
#include <thread>

#include "platform/base/Types.h"
#include "platform/events/InputArrivals.h"

class XInputReader {
 public:
  // Connects to `display` (null: $DISPLAY) and starts reading; null when
  // there is no server or it lacks XInput 2.
  static std::unique_ptr<XInputReader> Open(const char* display, ArrivalBook* book);
  ~XInputReader();
  XInputReader(const XInputReader&) = delete;
  XInputReader& operator=(const XInputReader&) = delete;

 private:
  XInputReader(void* display, int opcode, int wakeRead, int wakeWrite, ArrivalBook* book);
  void Run();

  void* display_;  // the connection (Xlib's Display)
  int opcode_;     // the XInput extension's major opcode
  int wakeRead_, wakeWrite_;
  ArrivalBook* book_;
  std::thread thread_;
};
