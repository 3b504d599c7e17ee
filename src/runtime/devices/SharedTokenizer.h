// The one tokenizer of the program: the port reader and the mouse device
// cut texts with it in turn, so a port read in the middle of a mouse
// condition leaves the position inside the port text.
#pragma once

// As the C library's strtok: a text starts a new cut, null goes on after
// the last token; each token's end is overwritten with NUL. Null when no
// token is left.
char* SharedToken(char* text, const char* separators);
