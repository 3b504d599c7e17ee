// Where ports and points lie on the experiment screen (the area), and how
// moves and mode changes change their stored values. Arithmetic is 32-bit;
// results are clamped to 16 bits, never wrapped; divisions truncate toward
// zero, and a span of 0 leaves a percent value as it is.
#pragma once

#include "attributes/ports/PortModel.h"

// Computes the port's rectangle and stores the computed fields back;
// every result pointer may be null.
void SetGBRect(GBBox* gbbox, short* width, short* height, short* h_off, short* v_off, Rect* box);
// The point's `realWhere` for a port whose rectangle is `box`.
void SetGBPointPosition(GBPoint* point, const Rect* box);
void MoveBox(GBBox* gbbox, short dh, short dv);
void MovePoint(GBPoint* point, short dh, short dv);
short PercentageConversion(short oldMode, short newMode, short value, short percentOf);
// `value` clamped to -32767..32767.
short ClampPixels(SInt32 value);
