#include "viewer/preview_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeySequence>
#include <QOpenGLContext>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <stop_token>

#include "io/utf8_path.h"
#include "operations/options.h"
#include "platform/job_runner.h"
#include "platform/qt_prompter.h"
#include "platform/qt_twips.h"
#include "preview/list_models.h"
#include "preview/preview_texts.h"
#include "preview/textures.h"
#include "viewer/texture_images.h"

namespace quorvel {

struct MadeModel {
    std::shared_ptr<const PreparedModel> prepared; // null after a fault or a stop
    FrameArrays frame;
    std::string fault;
    std::string note;     // for the status line: why nothing is drawn, or what is not
    std::vector<std::string> textureFaults; // for the status line: pictures that could not be read
    bool stopped = false; // a newer request or the window's end asked the job to stop
};

namespace {

using Source = PreviewRequest::Source;

constexpr int kDefaultFps = 10;

std::string FolderOf(const std::string& path) {
    return Utf8FromPath(PathFromUtf8(path).parent_path());
}

std::vector<std::string> TextureNames(const SmfModel& model) {
    std::vector<std::string> names;
    names.reserve(model.parts.size());
    for (const SmfPart& part : model.parts)
        names.push_back(part.textureName);
    return names;
}

QString Lines(const std::string& text) {
    QString shown = DisplayText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The worker's part: read the list if there is one, lay out the triangles, read the textures
// and make the first frame to show. Touches nothing but what it was given, and looks at its
// stop between the steps.
std::shared_ptr<MadeModel> MakeModel(const PreviewRequest& request, std::vector<std::string> textureNames,
                                     std::uint64_t textureBudget, const std::stop_token& stop) {
    auto made = std::make_shared<MadeModel>();
    const auto stopped = [&] {
        made->stopped = stop.stop_requested();
        return made->stopped;
    };
    std::shared_ptr<const SmfModel> model = request.model;
    std::string folder;
    if (request.source == Source::AniList || request.source == Source::MergeList) {
        ListModel list = ReadListModel(
            request.paths, request.source == Source::AniList ? ListSelector::Ani : ListSelector::Merge, stop);
        if (stopped())
            return made;
        if (!list.model) {
            made->fault = list.fault;
            return made;
        }
        textureNames = TextureNames(*list.model);
        model = std::make_shared<const SmfModel>(std::move(*list.model));
        folder = FolderOf(request.paths.front());
    } else {
        folder = FolderOf(request.modelPath);
    }

    auto prepared = std::make_shared<PreparedModel>();
    prepared->model = model;
    prepared->layout = LayOutMesh(*model);
    if (stopped())
        return made;
    if (!GlCanHold(prepared->layout.CornerCount())) {
        made->fault = TooLargeToDrawText(prepared->layout.CornerCount());
        made->note = made->fault;
        return made;
    }
    prepared->ground = MakeGround(prepared->layout.bounds);
    TextureImages textures = ReadTextureImages(folder, textureNames, textureBudget);
    prepared->textures = std::move(textures.images);
    made->textureFaults = std::move(textures.faults);
    made->note = TexturesLeftOutText(textures.leftOut);
    if (stopped())
        return made;
    made->frame = BuildFrame(*model, prepared->layout,
                             std::clamp(request.frame, 0, std::max(prepared->layout.frameCount - 1, 0)));
    made->prepared = std::move(prepared);
    return made;
}

} // namespace

namespace {

// Qt's offscreen platform, and some remote displays, make no OpenGL context at all; a view
// made there would fail, so the window says so instead.
bool OpenGlAvailable() {
    static const bool available = [] {
        QOpenGLContext context;
        context.setFormat(PreviewView::Format());
        return context.create();
    }();
    return available;
}

} // namespace

// Where the window goes beside the main window: to its right, else to its left, else under
// it, at the wanted size or shrunk to the room there (never below least); invalid when there
// is no such room. The main window's panel is never covered.
QRect PlaceBeside(QSize wanted, QSize frame, const QRect& free, const QRect& main, QSize least) {
    constexpr int kGap = 8;
    const int top = std::max(free.top(), main.top());
    struct Room {
        QRect area; // where the outer frame may go
    };
    const std::array<Room, 3> rooms{{
        {QRect(QPoint(main.right() + 1 + kGap, top), QPoint(free.right(), free.bottom()))},
        {QRect(QPoint(free.left(), top), QPoint(main.left() - 1 - kGap, free.bottom()))},
        {QRect(QPoint(free.left(), main.bottom() + 1 + kGap), free.bottomRight())},
    }};
    for (const Room& room : rooms) {
        const QSize inside = room.area.size() - frame;
        if (inside.width() < least.width() || inside.height() < least.height())
            continue;
        const QSize size = wanted.boundedTo(inside);
        QPoint at = room.area.topLeft();
        if (&room == &rooms[1])
            at.setX(room.area.right() + 1 - size.width() - frame.width()); // against the main window
        if (&room == &rooms[2])
            at.setX(std::clamp(main.left(), free.left(), std::max(free.left(), free.right() + 1 - size.width() - frame.width())));
        return QRect(at, size);
    }
    return {};
}

BesidePlace PlacePreview(QSize wanted, QSize frame, const QRect& free, const QRect& main, QSize least) {
    const auto area = [](const QRect& room) {
        return room.isValid() ? std::int64_t{room.width()} * room.height() : std::int64_t{0};
    };
    const QRect here = PlaceBeside(wanted, frame, free, main, least);
    const std::int64_t wantedArea = std::int64_t{wanted.width()} * wanted.height();
    if (2 * area(here) >= wantedArea || main.left() <= free.left())
        return {here, 0};
    // A large font leaves no room on either side of a main window in the middle of a small
    // screen, or only a strip under it; at the screen's edge the room of both sides is to its
    // right.
    const int shift = main.left() - free.left();
    const QRect there = PlaceBeside(wanted, frame, free, main.translated(-shift, 0), least);
    if (area(there) > area(here))
        return {there, shift};
    return {here, 0};
}

PreviewWindow::PreviewWindow(SettingsStore& store, QWidget* parent)
    : PreviewSurface(parent, Qt::Window), m_store(store) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    BuildControls();
    RestorePlace();
    connect(&m_playTimer, &QTimer::timeout, this, &PreviewWindow::Tick);
}

// A job still running is asked to stop and joined here; a result it handed over meanwhile goes
// with the window's posted events.
PreviewWindow::~PreviewWindow() {
    m_modelJob.request_stop();
    m_frameJob.request_stop();
    if (m_modelJob.joinable())
        m_modelJob.join();
    if (m_frameJob.joinable())
        m_frameJob.join();
}

void PreviewWindow::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    m_cmdPlay = new QPushButton(QStringLiteral("&Play"), this);
    m_cmdPlay->setObjectName(QStringLiteral("cmdPlay"));
    m_cmdPlay->setCheckable(true);
    m_sldFrame = new QSlider(Qt::Horizontal, this);
    m_sldFrame->setObjectName(QStringLiteral("sldFrame"));
    m_sldFrame->setAccessibleName(QStringLiteral("Frame"));
    m_sldFrame->setRange(1, 1);
    m_lblFrame = new QLabel(this);
    m_lblFrame->setObjectName(QStringLiteral("lblFrame"));
    auto* speed = new QLabel(QStringLiteral("&Speed"), this);
    m_spnFps = new QSpinBox(this);
    m_spnFps->setObjectName(QStringLiteral("spnFps"));
    m_spnFps->setRange(1, 60);
    m_spnFps->setValue(kDefaultFps);
    m_spnFps->setSuffix(QStringLiteral(" frames/s"));
    speed->setBuddy(m_spnFps);
    m_chkWireframe = new QCheckBox(QStringLiteral("&Wireframe"), this);
    m_chkWireframe->setObjectName(QStringLiteral("chkWireframe"));
    m_chkHideOthers = new QCheckBox(QStringLiteral("&Hide other parts"), this);
    m_chkHideOthers->setObjectName(QStringLiteral("chkHideOthers"));
    m_sldFrame->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    bar->addWidget(m_cmdPlay);
    bar->addWidget(m_sldFrame, 1);
    bar->addWidget(m_lblFrame);
    // Groups stand a line's height apart, at any font.
    const int gap = fontMetrics().height();
    bar->addSpacing(gap);
    bar->addWidget(speed);
    bar->addWidget(m_spnFps);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setAccessibleName(QStringLiteral("Status"));
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(6, 0, 6, 4);
    statusLine->addWidget(m_lblStatus, 1);
    statusLine->addSpacing(gap);
    statusLine->addWidget(m_chkWireframe);
    statusLine->addSpacing(gap / 2);
    statusLine->addWidget(m_chkHideOthers);

    layout->addStretch(1); // the view takes this place when the window is first shown
    layout->addLayout(bar);
    layout->addLayout(statusLine);

    connect(m_cmdPlay, &QPushButton::clicked, this, &PreviewWindow::PlayClick);
    connect(m_sldFrame, &QSlider::valueChanged, this, [this](int value) {
        m_wantedFrame = value - 1;
        Pump();
    });
    connect(m_spnFps, &QSpinBox::valueChanged, this,
            [this](int fps) { m_playTimer.setInterval(1000 / fps); });
    m_playTimer.setInterval(1000 / kDefaultFps);
    connect(m_chkWireframe, &QCheckBox::toggled, this, [this](bool on) {
        if (m_view != nullptr)
            m_view->SetWireframe(on);
    });
    connect(m_chkHideOthers, &QCheckBox::toggled, this, &PreviewWindow::ApplyLooks);
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("keyPreviewHelp"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &PreviewWindow::HelpAsked);
    addAction(help);
    // A viewer is put away as viewers are: Esc, Ctrl+W, and Ctrl+P, which opened it; Ctrl+Q
    // ends the program from here as from the main window.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                                    QKeySequence(Qt::CTRL | Qt::Key_P)}) {
        auto* close = new QAction(this);
        close->setObjectName(QStringLiteral("keyPreviewClose"));
        close->setShortcut(key);
        connect(close, &QAction::triggered, this, &QWidget::close);
        addAction(close);
    }
    auto* quit = new QAction(this);
    quit->setObjectName(QStringLiteral("keyPreviewQuit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &PreviewWindow::QuitAsked);
    addAction(quit);
    ShowFrameControls();
    ApplyLooks();
}

void PreviewWindow::RestorePlace() {
    const PreviewPlace place = ReadPreviewPlace(m_store);
    const QRect stored(place.left, place.top, place.width, place.height);
    // A place on a screen that is no longer there would put the window out of reach.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (place.width > 0 && screen->availableGeometry().intersects(stored)) {
            move(stored.topLeft());
            resize(stored.size());
            return;
        }
    }
    // 640 by 480 at the design's font; larger with a larger system font, as every window.
    const TwipsScale scale = TwipsScale::ForFontHeight(fontMetrics().height());
    const QSize wanted(scale.Px(9600), scale.Px(7200));
    QWidget* main = parentWidget();
    const QScreen* screen = main != nullptr && main->screen() != nullptr ? main->screen() : this->screen();
    if (screen == nullptr) {
        resize(wanted);
        return;
    }
    // The window manager's frame comes around the inside; before the window is shown it is
    // not known, so a title bar's worth is kept free.
    const QSize frame(8, fontMetrics().height() * 2 + 8);
    const QRect free = screen->availableGeometry();
    const QRect mainPlace = main != nullptr ? main->frameGeometry() : QRect();
    QRect beside;
    if (main != nullptr) {
        const BesidePlace chosen = PlacePreview(wanted, frame, free, mainPlace, minimumSizeHint());
        beside = chosen.inside;
        if (chosen.mainShift != 0)
            main->move(main->pos() - QPoint(chosen.mainShift, 0));
    }
    if (beside.isValid()) {
        resize(beside.size());
        move(beside.topLeft());
        return;
    }
    resize(wanted.boundedTo(free.size() - frame));
    CenterOnScreen(this);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_view == nullptr && m_noOpenGl == nullptr) {
        auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
        delete layout->takeAt(0); // the stretch that kept the view's place
        if (OpenGlAvailable()) {
            m_view = new PreviewView(this);
            m_view->SetWireframe(m_chkWireframe->isChecked());
            layout->insertWidget(0, m_view, 1);
            m_view->show();
            // The keys move the camera from the start; Tab goes on to the controls.
            setTabOrder(m_view, m_cmdPlay);
            m_view->setFocus();
        } else {
            m_noOpenGl = new QLabel(QString::fromLatin1(kNoOpenGl), this);
            m_noOpenGl->setObjectName(QStringLiteral("lblNoOpenGl"));
            m_noOpenGl->setAlignment(Qt::AlignCenter);
            m_noOpenGl->setWordWrap(true);
            layout->insertWidget(0, m_noOpenGl, 1);
        }
    }
    Pump();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    m_playTimer.stop();
    const auto clamp16 = [](int value) {
        return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    };
    WritePreviewPlace(m_store, PreviewPlace{clamp16(x()), clamp16(y()), clamp16(width()), clamp16(height())});
    QWidget::closeEvent(event);
}

PreviewWindow::SourceKey PreviewWindow::KeyOf(const PreviewRequest& request) {
    SourceKey key;
    key.source = request.source;
    if (request.source == Source::Model)
        key.model = request.model;
    if (request.source == Source::AniList || request.source == Source::MergeList)
        key.paths = request.paths;
    return key;
}

void PreviewWindow::Show(PreviewRequest request) {
    const bool sameSource = KeyOf(request) == KeyOf(m_wanted);
    // Playing goes on from a frame the mode asks for; other changes leave the frame alone.
    if (!sameSource || request.frame != m_wanted.frame)
        m_wantedFrame = request.frame;
    m_wanted = std::move(request);
    if (sameSource && m_shownAny) {
        m_shownTitle = m_wanted.title;
        ApplyLooks();
        ShowStatus();
    }
    Pump();
}

bool PreviewWindow::Busy() const {
    if (m_modelRunning || m_frameRunning)
        return true;
    if (m_view == nullptr)
        return false;
    if (!m_shownAny || !(KeyOf(m_wanted) == m_shownKey))
        return true;
    return m_shown != nullptr && m_wantedFrame != m_shownFrame;
}

void PreviewWindow::Pump() {
    if (m_modelRunning && !(KeyOf(m_wanted) == m_jobKey))
        m_modelJob.request_stop(); // it would only flash by: what it makes is thrown away
    if (m_view == nullptr || !isVisible() || m_modelRunning || m_frameRunning)
        return;
    const SourceKey key = KeyOf(m_wanted);
    if (!m_shownAny || !(key == m_shownKey)) {
        if (m_wanted.source == Source::Nothing) {
            m_shownKey = key;
            m_shownAny = true;
            m_shownTitle.clear();
            ShowNothing(m_wanted.emptyText);
            return;
        }
        StartModel();
        return;
    }
    if (m_shown != nullptr && m_wantedFrame != m_shownFrame)
        StartFrame(m_wantedFrame);
}

void PreviewWindow::StartModel() {
    m_jobKey = KeyOf(m_wanted);
    // The loaded model's texture names change when it is saved in v4a; they are taken here,
    // on the thread that saves.
    std::vector<std::string> names;
    if (m_wanted.model != nullptr)
        names = TextureNames(*m_wanted.model);
    PreviewRequest request = m_wanted;
    request.frame = m_wantedFrame;
    m_modelRunning = true;
    // The job owns copies of all it reads; its result comes back as a queued call, which Qt
    // drops if the window has gone by then.
    m_modelJob = std::jthread([this, request = std::move(request), names = std::move(names),
                               budget = m_textureBudget](std::stop_token stop) mutable {
        std::shared_ptr<MadeModel> made;
        const JobEnd end = RunCatching(
            [&](std::stop_token own, const ProgressTeller&) {
                made = MakeModel(request, std::move(names), budget, own);
            },
            std::move(stop), {});
        if (!end.fault.empty()) {
            made = std::make_shared<MadeModel>();
            made->fault = end.fault;
        }
        QMetaObject::invokeMethod(
            this, [this, made = std::move(made)]() mutable { ModelMade(std::move(made)); },
            Qt::QueuedConnection);
    });
}

void PreviewWindow::StartFrame(int frame) {
    std::shared_ptr<const PreparedModel> prepared = m_shown;
    m_frameRunning = true;
    m_frameJob = std::jthread([this, prepared, frame] {
        FrameArrays arrays;
        const JobEnd end = RunCatching(
            [&](std::stop_token, const ProgressTeller&) {
                arrays = BuildFrame(*prepared->model, prepared->layout, frame);
            },
            {}, {});
        if (!end.fault.empty())
            arrays.frame = -1; // told as the frame that could not be made
        QMetaObject::invokeMethod(
            this, [this, arrays = std::move(arrays)]() mutable { FrameMade(std::move(arrays)); },
            Qt::QueuedConnection);
    });
}

void PreviewWindow::ModelMade(std::shared_ptr<MadeModel> made) {
    m_modelRunning = false;
    // Something else was asked for meanwhile: this one would only flash by.
    if (made->stopped || !(m_jobKey == KeyOf(m_wanted))) {
        Pump();
        return;
    }
    m_shownKey = m_jobKey;
    m_shownAny = true;
    m_shownTitle = m_wanted.title;
    if (made->prepared == nullptr) {
        ShowNothing(made->fault);
        m_fault = made->fault;
        m_note = made->note;
    } else {
        m_fault.clear();
        m_note = made->note;
        m_textureFaults = std::move(made->textureFaults);
        m_shown = made->prepared;
        m_shownFrame = made->frame.frame;
        m_wantedFrame = std::clamp(m_wantedFrame, 0, std::max(m_shown->layout.frameCount - 1, 0));
        if (m_shown->layout.CornerCount() == 0)
            m_view->SetEmpty(DisplayText(std::string(kNoFacesToDraw)));
        else
            m_view->SetModel(m_shown, std::move(made->frame));
        ApplyLooks();
    }
    ShowFrameControls();
    ShowStatus();
    Pump();
}

void PreviewWindow::FrameMade(FrameArrays frame) {
    m_frameRunning = false;
    if (frame.frame < 0) {
        // Memory ran out for this frame: playing stops on the one shown.
        m_wantedFrame = m_shownFrame;
        if (m_cmdPlay->isChecked()) {
            m_cmdPlay->setChecked(false);
            m_playTimer.stop();
        }
        ShowFrameControls();
        return;
    }
    m_shownFrame = frame.frame;
    m_view->SetFrame(std::move(frame));
    ShowFrameControls();
    emit FrameShown(m_shownFrame);
    Pump();
}

void PreviewWindow::ShowNothing(const std::string& text) {
    m_shown.reset();
    m_note.clear();
    m_textureFaults.clear();
    m_fault.clear();
    m_shownFrame = 0;
    m_view->SetEmpty(Lines(text));
    ShowFrameControls();
    ShowStatus();
}

void PreviewWindow::ApplyLooks() {
    m_chkHideOthers->setEnabled(m_wanted.focus >= 0 && !m_wanted.highlightFocus);
    if (m_view == nullptr || m_shown == nullptr)
        return;
    const std::size_t parts = m_shown->layout.parts.size();
    std::vector<PartLook> looks(parts, PartLook::Normal);
    const int focus = m_wanted.focus;
    if (focus >= 0 && static_cast<std::size_t>(focus) < parts) {
        if (m_wanted.highlightFocus) {
            looks[static_cast<std::size_t>(focus)] = PartLook::Highlighted;
        } else {
            std::fill(looks.begin(), looks.end(),
                      m_chkHideOthers->isChecked() ? PartLook::Hidden : PartLook::Dimmed);
            looks[static_cast<std::size_t>(focus)] = PartLook::Normal;
        }
    }
    m_view->SetLooks(std::move(looks));
}

void PreviewWindow::ShowFrameControls() {
    const int frames = m_shown != nullptr ? std::max(m_shown->layout.frameCount, 1) : 1;
    const QSignalBlocker blocker(m_sldFrame);
    m_sldFrame->setRange(1, frames);
    m_sldFrame->setValue(m_shownFrame + 1);
    m_sldFrame->setEnabled(frames > 1);
    // As wide as the caption of the widest frame number, so that neither it nor the slider
    // beside it changes its width as the frames go by.
    m_lblFrame->setText(WidestFrameCaption(m_lblFrame->fontMetrics(), frames));
    m_lblFrame->setMinimumWidth(m_lblFrame->sizeHint().width());
    m_lblFrame->setText(FrameCaption(m_shownFrame + 1, frames));
    if (frames <= 1 && m_cmdPlay->isChecked()) {
        m_playTimer.stop();
        m_cmdPlay->setChecked(false);
    }
    m_cmdPlay->setText(m_cmdPlay->isChecked() ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
    m_cmdPlay->setEnabled(frames > 1);
}

void PreviewWindow::ShowStatus() {
    QStringList facts;
    if (!m_shownTitle.empty() && m_fault.empty() && m_shown != nullptr)
        facts << DisplayText(m_shownTitle);
    if (!m_note.empty())
        facts << DisplayText(m_note);
    if (m_shown != nullptr) {
        if (const std::string skipped = SkippedFacesText(m_shown->layout.skippedFaces); !skipped.empty())
            facts << DisplayText(skipped);
        for (const std::string& fault : m_textureFaults)
            facts << DisplayText(fault);
    }
    m_lblStatus->setText(facts.join(QStringLiteral("  \u00b7  ")));
}

void PreviewWindow::PlayClick() {
    if (m_cmdPlay->isChecked())
        m_playTimer.start();
    else
        m_playTimer.stop();
    ShowFrameControls();
}

void PreviewWindow::Tick() {
    if (m_shown == nullptr || m_shown->layout.frameCount < 2) {
        ShowFrameControls();
        return;
    }
    // A frame still being made is not overtaken: a slow machine plays slower, not in jumps.
    if (m_frameRunning || m_modelRunning)
        return;
    m_wantedFrame = (m_shownFrame + 1) % m_shown->layout.frameCount;
    Pump();
}

QString FrameCaption(int frame, int frames) {
    return QStringLiteral("Frame %1 of %2").arg(frame).arg(frames);
}

QString WidestFrameCaption(const QFontMetrics& metrics, int frames) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    const QString digits(QString::number(frames).size(), widest);
    return QStringLiteral("Frame %1 of %2").arg(digits, digits);
}

PreviewSurface* MakePreviewWindow(SettingsStore& store, QWidget* parent) {
    return new PreviewWindow(store, parent);
}

} // namespace quorvel
