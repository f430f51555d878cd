// Finding the controls of a window by their names, failing the test when one is missing.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <ostream>
#include <stdexcept>
#include <string>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace quorvel::test {

template <typename Control> Control* Find(const QWidget* window, const char* name) {
    auto* control = window->findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        throw std::runtime_error(std::string("no control named ") + name);
    return control;
}

// The open window of that name, or null.
inline QWidget* OpenWindow(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    return nullptr;
}

// Runs the deletions that closed windows asked for.
inline void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace quorvel::test
