// The script action "MovieDo" of the movie module: its word tables, the
// compiling of its parameters while a trial is built ('PGPP'), and running
// the compiled action on the movie its tag names ('MOVI').
//
// A compiled action is an array of item pointers in the compiled
// experiment's zone: the tag, the command code, the command's items (SET:
// field code, value; GET: variable name, property code; PAUSE: 6, time),
// then a null item.
#pragma once

#include "platform/base/Types.h"

constexpr SInt32 MOVIE_MSG_CODE = 'MOVI';

// One word of a table; a table ends with a row whose code is negative.
struct tMovieWord {
  int code;
  const char* description;
};

enum : int { MOVIE_SET = 0, MOVIE_GET = 1, MOVIE_PLAY = 2, MOVIE_PAUSE = 3 };
enum : int {
  MOVIE_RATE = 0,
  MOVIE_VOLUME = 1,
  MOVIE_TIME = 2,
  MOVIE_SELECTION_START = 3,
  MOVIE_SELECTION_END = 4,
  MOVIE_REPEAT = 5,
  MOVIE_LOOP_REGION = 6,
  MOVIE_COUNTER = 7,
};

extern const tMovieWord Action_Desc_A[];
extern const tMovieWord SET_Desc_A[];
extern const tMovieWord GET_Desc_A[];
extern const tMovieWord PAUSE_Desc_A[];
extern const tMovieWord TIME_Desc_A[];

// The row of `word` (compared exactly) in `table`, or -1.
int FindMovieWord(const tMovieWord* table, const char* word);

SInt16 Movie_GetMsgCodeProc(SInt16, void* param, SInt32);
SInt16 Movie_GetProcParamsProc(SInt16, void* actn, SInt32);
SInt16 Movie_OutActionProc(SInt16, void* actn, SInt32);
