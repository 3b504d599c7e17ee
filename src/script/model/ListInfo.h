// The selection state of a list entry (`ListInfoType`), its access modes
// and crossing modifiers, and the program-wide state of the smallest-list
// carry-over. The records and their buffers live in the script's zone and
// go with it.
#pragma once

#include "platform/base/Types.h"

struct VersionMarker;

// Access modes.
enum : SInt8 {
  aSeq = 0,    // sequential, with a step
  aRand = 1,   // random without replacement
  aRRand = 2,  // random with replacement: weights only, nothing is used up
};

// How a list behaves inside a crossing; single-list selection ignores it.
enum : SInt8 {
  amReg = 0,    // regular
  amLazy = 1,   // keep the current item while it still fits
  amIndep = 2,  // balanced on its own
  amLeast = 3,  // prefer the items with the most open cells
};

struct ListInfoType {
  SInt8 access;
  SInt8 accessMod;
  SInt16 accessData;      // step of sequential access, 1 by default
  SInt16 size;            // number of items
  SInt16 differents;      // inline entries sharing this record besides its owner
  // Use counts are unsigned so that capacities up to 255 still cycle.
  UInt8* mapping;         // use count per item, then one share byte
  UInt8* f_CopyMapping;   // carry-over copy, size + 1 bytes; null for linked buffers
  SInt16* weights;        // one weight per item; null: all 1
  SInt16* last;           // [0] n-1, [1] current item, [2..n] earlier ones, [n+1] share count
  SInt16 block;           // uses per cycle of an item of weight 1 (__BLOCK x __GRIP)
  SInt16 grip;            // repetitions in a row
  SInt16 offset;          // start item, 0-based
  VersionMarker* vm;      // versions of everything the definition was read from
  SInt16 vmCheckVers;     // stamp of the last version check that visited it
};

// Smallest-list carry-over, shared by every list of the program.
extern SInt16 g_sLeastSize;   // 2000 at start; 3000: take the next fresh list's size; -1: off
extern SInt16 g_sProduct;     // period in selections of the smallest list
extern SInt32 the_think;      // draw of the current period; -1 before the draw
extern SInt32 the_var;        // 1 when the carry-over is active in this period
extern SInt32 rep;            // selections of the smallest list in this period
extern SInt16 checkVersionVers;
extern bool g_bSetLeastSize;  // set by the factor builder while it crosses factor lists
