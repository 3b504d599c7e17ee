// Captures the messages that go through `MsgPrint` while it is alive, with
// the default button's code as `MsgPrint` offered it, and answers that
// default for each message.
#pragma once

#include <string>
#include <vector>

#include "foundations/messages/Messages.h"

struct CapturedMessage {
  std::string header;
  short icon;
  std::string text;
  short defaultCode;  // MSG_OK, MSG_CANCEL, MSG_EXIT, ...
};

class MessageCapture {
 public:
  MessageCapture() {
    messages().clear();
    onMessage() = nullptr;
    MsgPrintStartHook = &hook;
  }
  ~MessageCapture() {
    MsgPrintStartHook = nullptr;
    onMessage() = nullptr;
  }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<CapturedMessage>& all() const { return messages(); }
  size_t count() const { return messages().size(); }
  const CapturedMessage& last() const { return messages().back(); }
  void clear() { messages().clear(); }
  // Runs `action` inside the next messages (e.g. to arm a fault).
  void setOnMessage(void (*action)()) { onMessage() = action; }

 private:
  static std::vector<CapturedMessage>& messages() {
    static std::vector<CapturedMessage> m;
    return m;
  }
  static void (*&onMessage())() {
    static void (*action)() = nullptr;
    return action;
  }
  static short hook(short* result, char* header, short icon, char* text) {
    // A system-modal bracket calls the hook with no message at all.
    if (!result) return 1;
    messages().push_back({header ? header : "", icon, text ? text : "", *result});
    if (onMessage()) onMessage()();
    return 1;
  }
};
