// What the main window knows of the Preview window: a window it tells what the current mode
// has, made by whoever starts the program. The main window and its tests thus link no OpenGL;
// the program and the preview's tests hand it the real one.
#pragma once

#include <QWidget>
#include <functional>

#include "viewer/preview_request.h"

namespace quorvel {

class SettingsStore;

class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shows what was asked as soon as it is ready; a newer request overtakes an older one.
    virtual void Show(PreviewRequest request) = 0;
    // Whether a model or a frame is being made or waits to be.
    virtual bool Busy() const = 0;

    // The window's help page, which F1 asks for.
    static constexpr const char* kHelpTopic = "preview.html";

signals:
    void HelpAsked();
    // Ctrl+Q in the window: the program is to end, as File > Exit ends it.
    void QuitAsked();
};

// Makes the Preview window, a top-level window of parent's, on the program's settings.
using PreviewMaker = std::function<PreviewSurface*(SettingsStore& store, QWidget* parent)>;

} // namespace quorvel
