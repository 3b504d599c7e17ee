// What the movie player's files share.
#pragma once

#include "stimuli/movie/MoviePlayer.h"

// Makes the movie active or inactive, only when it is not so already.
void MovieSetActive(MMovieStr* movie, bool active);

// Whether the record has an open movie.
inline bool MovieIsOpen(const MMovieStr* movie) { return movie && movie->MvMovie; }
