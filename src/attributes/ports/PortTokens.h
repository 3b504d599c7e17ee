// The script form of ports and points, one token at a time: position and
// size tokens, window positions kept in the builder data, the name inside
// a `PortName("...")` or `PointName("...")` value, and small token edits.
#pragma once

#include "attributes/ports/PortModel.h"

// Decodes one position or size token (null: missing) into `*where` and
// `*pos` (either may be null); 0 when the token is missing, else 1. A
// token that is neither a word nor a number keeps the defaults.
short FigureNumberOrPos(const char* string, short* where, short* pos, short defWhere, short defPos);
// Decodes a size token: a word keeps the defaults (a size has no word).
short FigureSize(const char* string, short* size, short* percent, short defSize, short defPercent);
// Sets token `which` of `entry` to the encoded value (added when missing);
// a mode outside the table leaves it unchanged.
void WriteNumberOrPos(EntryRef* entry, short which, short where, short pos, short isHoriz);
// "PosWindowPos" of the builder data of `ref`: left and top, -1 for
// missing.
void ReadWindowPos(EntryRef* ref, Point* pt);
// Written only when one of the two is not -1.
void WriteWindowPos(EntryRef* ref, Point pt);

// The name in token 0's expression after `string`, or (with `*format` 0)
// the attribute's own full name; null (`*format` 1) when the token cannot
// be read. The result lies in `portNameBuffer`.
char* ExtractName(EntryRef* entry, const char* string, short* format);
char* ExtractPortName(EntryRef* entry, short* format);
char* ExtractPointName(EntryRef* entry, short* format);
// Replaces the token equal to `name` with `newName`: its index plus 1, or 0.
short SetNamedTok(EntryRef* entry, const char* name, const char* newName);

// Helpers of the model's reading and writing.
// True unless "FALSE" in any case or exactly "0".
bool TokenIsTrue(const char* text);
// Token 0 of attribute `name` of `ref` (quietly null when missing).
const char* AttribToken(EntryRef* ref, const char* name, short which);
// Sets token `which` to the literal `text`, appending it when it is the
// next one.
void SetOrAppendLiteral(EntryRef* ref, short which, const char* text);
// Copies a name into a 256-byte field, cut to 255 characters.
void CopyPortName(char* to, const char* from);
