// The Net Station host's replies, read a byte at a time: 'Z' or 'z' (done),
// 'F' or 'f' and four ASCII digits (a failure and its number), 'I' or 'i'
// and one byte (taken as done). Any other byte before a reply is skipped.
#pragma once

#include "platform/base/Types.h"

struct tEGIReplyScanner {
  UInt8 reply[8];  // length-prefixed: the letter, then its data bytes
  int need;        // data bytes the reply still waits for
  bool started;    // a reply letter was seen
};

void EGIReply_Start(tEGIReplyScanner* s);
// Takes one byte of the line.
void EGIReply_Take(tEGIReplyScanner* s, UInt8 byte);
// Bytes the scanner wants next: 1 until a letter came, then what its
// reply still lacks; 0 once the reply is complete.
int EGIReply_Wanted(const tEGIReplyScanner* s);
bool EGIReply_Complete(const tEGIReplyScanner* s);
// The error number of a failure reply: its digits read as a decimal
// number (a non-digit ends them); 0 for any other reply.
SInt32 EGIReply_FailureNumber(const UInt8* reply);
bool EGIReply_IsFailure(const UInt8* reply);
