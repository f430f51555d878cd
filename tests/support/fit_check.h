// Whether a window fits its font: every control shows all of its text inside the rectangle its
// style draws that text in, lies inside its container and overlaps none of its siblings.
#pragma once

#include <QWidget>

namespace quorvel::test {

// Adds a test failure, naming the control, for each text that does not fit, each control that
// leaves its container and each pair of siblings that overlap, anywhere in window.
void ExpectFits(const QWidget* window);

} // namespace quorvel::test
