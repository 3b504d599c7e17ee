// Inside the message module: what MsgPrint hands to the alert, and the
// pieces of the alert that are worked out before it is on screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/messages/Messages.h"
#include "platform/base/Types.h"

// One MsgPrint call, its extra arguments already taken.
struct MessageRequest {
  const char* header;  // the private copy
  short icon;
  const char* text;
  unsigned short flags;  // as the caller gave them
  int moreFlags;
  bool haveSkipped;
  short skipped;
  const char* exitTitle;  // null: the template's
  const char* extraTitle;
  const char* cancelTitle;
  const char* okTitle;
  MsgPrintEventProc eventProc;
};

// Whether the Cancel button may be offered.
bool MessageCancelPossible(unsigned short flags);
// The default item the caller's flags choose (before the default set).
short MessageDefaultItem(unsigned short flags);
// Result code of an item: 1 -> 1, 2 -> -3, 6 -> 0, 7 -> -1.
short MessageItemCode(short item);

// The text as the alert shows it (at most 255 characters, the tag cut off)
// and its tag (at most 29 characters, without the star).
struct MessageTag {
  Str255 shown;
  Str31 tag;  // length-prefixed; empty when there is none
  bool starred;
};
void SplitMessageTag(const char* text, MessageTag* out);

// The alert's key table: (character, item) pairs ended by a zero character.
constexpr int kMessageKeyPairs = 6;
struct MessageKeys {
  unsigned char pairs[2 * kMessageKeyPairs + 2];
};
void InitMessageKeys(MessageKeys* keys);
// A button given a title answers to the title's first character in lower
// case (Mac Roman letters, accented ones too; other characters as they
// stand); an empty title leaves it without a key.
void SetMessageKey(MessageKeys* keys, short item, const char* title);

// Runs the alert; answers the item pressed (1, 2, 6 or 7) and its title in
// `title` (a C string of 256 bytes). False when the dialog could not be
// made, with nothing shown. `*suspended` tells whether it suspended the
// trials, which the caller resumes once the button's effect has run.
bool PresentMessage(const MessageRequest& request, short* item, char* title, bool* suspended);

// LOG lines around a message block.
void LogMessageHead(FILE* log_file);
void LogUserHit(FILE* log_file, const char* title);
void LogNotPresented(FILE* log_file);

// What Beep found for a name on the calling thread: the name and, when a
// sound resource of that name exists and is not empty, a copy of its bytes.
struct BeepSound {
  std::string name;
  std::vector<uint8_t> resource;
};
// False for a name that could reach outside the sounds (empty, a slash,
// ".."); nothing is then looked up or played.
bool FindBeepSound(ConstStr255Param soundname, BeepSound* out);
