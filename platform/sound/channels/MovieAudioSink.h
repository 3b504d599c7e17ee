// The movie sound sink of the audio back end: one output unit that mixes
// what every playing movie queued, each movie from the clock time its first
// frame is due. StartAudio installs it (SetMovieSoundSink).
//
// A period pulled at clock time p sounds from p plus one period (the device
// plays one buffer while the next is filled). A movie's frames are placed
// once, at its first period: frames already due by then are dropped, so the
// sound keeps time with the picture; after that they follow one another
// without gaps, and frames that come too late for their period are dropped
// for the same reason. The unit runs while any movie has sound queued since
// its last flush; the last flush stops it.
#pragma once

#include "platform/movies/MovieSoundSink.h"

// The one sink; it lives as long as the process.
MovieSoundSink* AudioMovieSoundSink();
