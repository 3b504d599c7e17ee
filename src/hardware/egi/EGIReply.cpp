// The host's reply letters and the failure reply's number.
#include "hardware/egi/EGIReply.h"

// Gathers a host reply one byte at a time: after the start, bytes are fed in until the reply is
// complete, and the failure functions then read the length-prefixed result.
void EGIReply_Start(tEGIReplyScanner* s) { *s = tEGIReplyScanner{}; }

void EGIReply_Take(tEGIReplyScanner* s, UInt8 byte) {
  if (!s->started) {
    switch (byte) {
      case 'F':
      case 'f':
        s->need = 4;
        break;
      case 'I':
      case 'i':
        s->need = 1;
        break;
      case 'Z':
      case 'z':
        s->need = 0;
        break;
      default:
        return;  // not a reply: skipped
    }
    s->started = true;
    s->reply[0] = 1;
    s->reply[1] = byte;
    return;
  }
  // Bytes after a complete reply are dropped, so the longest, a letter and four digits, fills 6 of
  // the 8 bytes.
  if (s->need <= 0) return;
  s->reply[1 + s->reply[0]] = byte;
  ++s->reply[0];
  --s->need;
}

int EGIReply_Wanted(const tEGIReplyScanner* s) { return s->started ? s->need : 1; }

bool EGIReply_Complete(const tEGIReplyScanner* s) { return s->started && s->need == 0; }

bool EGIReply_IsFailure(const UInt8* reply) { return reply[0] >= 1 && (reply[1] == 'F' || reply[1] == 'f'); }

SInt32 EGIReply_FailureNumber(const UInt8* reply) {
  if (!EGIReply_IsFailure(reply)) return 0;
  SInt32 n = 0;
  // Digits begin after the length and the letter: 'F0012' gives 12.
  for (int i = 2; i <= reply[0] && reply[i] >= '0' && reply[i] <= '9'; ++i) n = n * 10 + (reply[i] - '0');
  return n;
}
