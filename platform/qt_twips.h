// Window geometry from twips, shared by every window of the programs.
#pragma once

#include <QWidget>

#include "platform/twips.h"

namespace quorvel {

// Places a control at its designed place and size, in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// Centres a window on the screen of its parent, or on the primary screen.
void CenterOnScreen(QWidget* window);

} // namespace quorvel
