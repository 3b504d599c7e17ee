// The intro movie, played in the splash while the program starts:
// ":Resources:Mentova Startup Movie.mov" in the application's folder, where
// the build makes it and the installation puts it, opened as every movie
// is (a regular file the platform opened, QuickTime files only). Without
// it, or when it will not play, the splash shows without it and the LOG
// notes that once, when it is next open; the start goes on. The movie's
// own event loop leaves high-level events queued: they are handled once
// the start-up work that opened the splash is done.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "platform/files/FileSpec.h"

// Plays the movie in the dialog's window and returns when it is over.
void StartPlayingMovie(DialogPtr dial);
// Opens and starts the movie in the dialog's window; *out_sMovieRef gets
// the movie file's reference (closed again before the return).
void PlayIntroMovie(short* out_sMovieRef, DialogPtr dial);
// The movie file's designation.
OSErr GetFSSpecOfMovie(FSSpec* spec);
// Centres `box` horizontally in the current port and puts its bottom at
// the port's bottom.
void PlaceAtCentre(Rect* box);
