// What a screen reader and other assistive tools find in a window: names, and actions such as
// the Toggle of a button.
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace quorvel::test {

// The name a screen reader reads for a control.
QString AccessibleName(const QWidget* control);

// The name of the label that labels a control for a screen reader, or empty text.
QString LabelledBy(const QWidget* control);

// Adds a test failure for each control in window that has no name of its own and no label
// that names it.
void ExpectEveryControlNamed(const QWidget* window);

// Does to a control what an assistive tool does with one of its actions, e.g.
// QAccessibleActionInterface::toggleAction(); false when the control has no such action.
bool DoAccessibleAction(QWidget* control, const QString& action);

} // namespace quorvel::test
