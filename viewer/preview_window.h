// frmPreview, the Preview window: what the current mode has, drawn in 3D. The main window
// tells it what to show; the arrays are made on a worker thread, so a large model never
// holds up the window, and a frame change uploads only the new positions and normals.
#pragma once

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/records.h"
#include "platform/settings_store.h"
#include "preview/textures.h"
#include "viewer/preview_request.h"
#include "viewer/preview_surface.h"
#include "viewer/preview_view.h"

namespace quorvel {

// Where the Preview window goes beside the main window (frame rectangle main) on a screen's
// free area: to its right, else to its left, else under it, at the wanted inside size or
// shrunk to the room there but never below least; frame is what the window manager adds
// around the inside. Invalid when there is no such room; the main window is never covered.
QRect PlaceBeside(QSize wanted, QSize frame, const QRect& free, const QRect& main, QSize least);

// PlaceBeside, or, where that leaves the Preview less than half its wanted area (a strip under
// a main window in the middle of the screen), beside the main window moved left by mainShift
// to the screen's edge, when the Preview is larger there.
struct BesidePlace {
    QRect inside; // invalid: no room beside
    int mainShift = 0;
};
BesidePlace PlacePreview(QSize wanted, QSize frame, const QRect& free, const QRect& main, QSize least);

// "Frame 9 of 12", the slider's caption, and the widest it comes to be for any frame of frames.
QString FrameCaption(int frame, int frames);
QString WidestFrameCaption(const QFontMetrics& metrics, int frames);

// A model made ready for the view on the worker thread.
struct MadeModel;

class PreviewWindow final : public PreviewSurface {
    Q_OBJECT
public:
    PreviewWindow(SettingsStore& store, QWidget* parent);
    ~PreviewWindow() override;

    void Show(PreviewRequest request) override;
    bool Busy() const override;
    // The 3D view; null until the window was first shown, or where OpenGL is missing.
    PreviewView* View() const { return m_view; }
    // The bytes that the decoded pictures of one model may take together; models shown after
    // this keep to it.
    void SetTextureBudget(std::uint64_t bytes) { m_textureBudget = bytes; }

signals:
    // A frame of the model on show was drawn for the first time (playing, or the slider moved).
    void FrameShown(int frame);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct SourceKey {
        PreviewRequest::Source source = PreviewRequest::Source::Nothing;
        // Held, so that no later model can come to stand at the same address.
        std::shared_ptr<const SmfModel> model;
        std::vector<std::string> paths;
        friend bool operator==(const SourceKey&, const SourceKey&) = default;
    };
    static SourceKey KeyOf(const PreviewRequest& request);

    void BuildControls();
    void RestorePlace();
    void Pump();
    void StartModel();
    void StartFrame(int frame);
    void ModelMade(std::shared_ptr<MadeModel> made);
    void FrameMade(FrameArrays frame);
    void ShowNothing(const std::string& text);
    void ApplyLooks();
    void ShowFrameControls();
    void ShowStatus();
    void PlayClick();
    void Tick();

    SettingsStore& m_store;
    PreviewView* m_view = nullptr;
    QLabel* m_noOpenGl = nullptr;
    QPushButton* m_cmdPlay = nullptr;
    QSlider* m_sldFrame = nullptr;
    QLabel* m_lblFrame = nullptr;
    QSpinBox* m_spnFps = nullptr;
    QCheckBox* m_chkWireframe = nullptr;
    QCheckBox* m_chkHideOthers = nullptr;
    QLabel* m_lblStatus = nullptr;
    QTimer m_playTimer;

    PreviewRequest m_wanted;
    int m_wantedFrame = 0;
    // What the view shows, or is about to.
    SourceKey m_shownKey;
    bool m_shownAny = false;
    std::shared_ptr<const PreparedModel> m_shown;
    std::string m_shownTitle;
    std::string m_fault;
    std::string m_note; // what the status line says of a model it cannot draw, or of its textures
    std::vector<std::string> m_textureFaults;
    std::uint64_t m_textureBudget = kTextureBudgetBytes;
    int m_shownFrame = 0;

    SourceKey m_jobKey;
    // The jobs that make a model and a frame, each on a thread of its own, one of each at a
    // time. A job hands its result to the window's thread, where it counts as ended; the window
    // asks its jobs to stop and joins them before it goes, so none outlives it. Last, so that
    // they are joined before the rest goes.
    bool m_modelRunning = false;
    bool m_frameRunning = false;
    std::jthread m_modelJob;
    std::jthread m_frameJob;
};

// The program's Preview window, as a PreviewMaker makes it.
PreviewSurface* MakePreviewWindow(SettingsStore& store, QWidget* parent);

} // namespace quorvel
