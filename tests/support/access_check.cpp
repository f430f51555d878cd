/*
 * Reads widgets through Qt's accessibility interfaces, so tests see the names and actions that
 * assistive tools get. The check for missing names walks down the widget tree from a window's
 * children and reports failures as it goes; the window itself is not checked. The other functions
 * look at one control and answer with empty text or false when it has no interface.
 */
#include "tests/support/access_check.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QMenuBar>

namespace quorvel::test {

namespace {

// Controls whose insides are theirs, not ours to name.
bool IsComposite(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QMenuBar*>(widget) != nullptr;
}

void CheckNamed(const QWidget* container) {
    for (const QObject* child : container->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        // Visibility is asked relative to the container, so a window that was never shown can be
        // checked, while controls hidden inside it are passed over.
        if (widget == nullptr || widget->isWindow() || !widget->isVisibleTo(container) ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A plain holder of controls is no control of its own.
        const bool holder = QLatin1String(widget->metaObject()->className()) == QLatin1String("QWidget");
        if (!holder) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
            // A failure here ends this level's loop, leaving its later siblings unchecked, but the
            // levels above go on.
            ASSERT_NE(face, nullptr) << widget->objectName().toStdString();
            const bool labelled = !face->relations(QAccessible::Label).isEmpty();
            EXPECT_TRUE(!face->text(QAccessible::Name).isEmpty() || labelled)
                << widget->objectName().toStdString() << " (" << widget->metaObject()->className()
                << ") has no name";
        }
        // A composite has had its own name checked by now; just its children are left out.
        if (!IsComposite(widget))
            CheckNamed(widget);
    }
}

} // namespace

QString AccessibleName(const QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control));
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

QString LabelledBy(const QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control));
    if (face == nullptr)
        return {};
    const auto labels = face->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name);
}

void ExpectEveryControlNamed(const QWidget* window) {
    ASSERT_NE(window, nullptr);
    CheckNamed(window);
}

bool DoAccessibleAction(QWidget* control, const QString& action) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = face != nullptr ? face->actionInterface() : nullptr;
    if (actions == nullptr || !actions->actionNames().contains(action))
        return false;
    // The result says that the action was offered and asked for, not that the control changed.
    actions->doAction(action);
    return true;
}

} // namespace quorvel::test
