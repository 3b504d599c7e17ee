// Five hidden amusements, each started by an unusual action elsewhere:
// the logo full-screen (the console's Run button with Command, Shift and
// Option), icons scattered over the screen (a run count of "qor"), the
// bouncing logo ("plunk!!" in the evaluator), a joke question whose "No"
// flees the pointer (the console's "Check Muon Field"), and the screen
// tiled with the program's icon (Option on an iconified about box). Each
// covers the main screen, ends with the screen as it was and no pending
// events, and changes neither the script, the settings nor a run.
#pragma once

void DoEasterEgg();
void EasterEgg2();
void BouncingQor();
void DoAboutEasterEggs();
// The event procedure of the joke question: its hit is always item 6.
void RunawayButton(short* which);
