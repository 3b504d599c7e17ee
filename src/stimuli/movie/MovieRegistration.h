// What the movie module sets at start-up in the run-time below it.
#pragma once

// Binds the "Movie" registration to `Movie_Main`. Once, before start-up.
void InstallMovieHooks();
