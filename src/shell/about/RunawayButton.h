// The joke question of the console's "Check Muon Field": whichever button
// is clicked, nothing happens, and its "No" button runs from the pointer.
#pragma once

// Asks the question (never logged); answers nothing.
void ShowMuonFieldQuestion();
