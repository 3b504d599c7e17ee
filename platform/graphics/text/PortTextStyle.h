// The run style a port's text is drawn in, for back ends that draw text
// elsewhere than pixels and must place it with the screen's metrics. Kept
// apart from TextDrawing.h because the text-edit service has a TextStyle
// record of its own.
#pragma once

#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/TextLayout.h"

// The port's font, size, face and space extra, the size scaled by
// numer.v / denom.v as the text procedures are asked to.
TextStyle PortTextStyle(const GrafPort* port, Point numer, Point denom);
