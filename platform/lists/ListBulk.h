// Filling every cell of a list at once: one resize of the cells handle and
// one pass over the cell offsets, where setting cells one by one costs
// time in the list's size for each cell (a list of many thousand rows is
// filled in a moment).
#pragma once

#include <string>
#include <vector>

#include "platform/lists/List.h"

// Replaces the bytes of every cell, row after row (`cells` holds rows x
// columns entries; missing ones become empty, longer ones are cut to a
// cell's 16-bit length). Drawn once when the list draws.
void LSetAllCells(ListHandle lHandle, const std::vector<std::string>& cells);
