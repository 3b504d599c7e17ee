// LOG comments: small numbered editor windows whose text, when saved or
// closed, is appended to the open LOG file as one comment block
// (heading, the lines indented with "{" before the first, then "}").
// Owns `countComments`. A comment that cannot be written (no LOG file open,
// a failed write) keeps its window and its text, and the user is told.
#pragma once

#include "platform/events/Events.h"
#include "platform/windows/Window.h"

// Remembered-position number of comment windows.
constexpr short kLogCommentPos = 12;

extern short countComments;  // comment windows opened so far; numbers their titles

// Opens a new comment window.
void OpenLogComment();
// The windows' close procedure: 0 when the window stays open.
short CloseLogComment(WindowPtr wind);
// The windows' command hook: Save writes the comment and closes the
// window; everything else is the editor's. 1 when handled.
short LogCommentCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
// Appends the window's text to the LOG file: 1 written (the window's text
// then counts as saved), 0 not (reported; the text stays unsaved).
short InsertComments(WindowPtr wind);
