// Filling a procedures record with the standard procedures.
#include "platform/graphics/port/Port.h"

// Points every entry of a procedures record at its standard procedure, so a caller can replace
// single entries afterwards; SetStdCProcs hands its record to the same routine.
void SetStdProcs(QDProcs* procs) {
  if (!procs) return;
  procs->textProc = StdText;
  procs->lineProc = StdLine;
  procs->rectProc = StdRect;
  procs->rRectProc = StdRRect;
  procs->ovalProc = StdOval;
  procs->arcProc = StdArc;
  procs->polyProc = StdPoly;
  procs->rgnProc = StdRgn;
  procs->bitsProc = StdBits;
  procs->commentProc = StdComment;
  procs->txMeasProc = StdTxMeas;
  procs->getPicProc = StdGetPic;
  procs->putPicProc = StdPutPic;
}

void SetStdCProcs(CQDProcs* procs) { SetStdProcs(procs); }
