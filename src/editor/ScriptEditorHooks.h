// What the script engine asks of the script editor. Until the editor
// exists there is no script window whose line map could be rebuilt.
#pragma once

// Rebuilds the script window's map from config strings to lines.
void SetUpSE();
