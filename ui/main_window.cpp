#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <stop_token>

#include "io/path_names.h"
#include "operations/options.h"
#include "operations/recent_files.h"
#include "operations/status_texts.h"
#include "platform/background_work.h"
#include "platform/qt_file_chooser.h"
#include "platform/qt_prompter.h"
#include "platform/qt_twips.h"
#include "ui/model_details.h"
#include "ui/panel_extract.h"
#include "ui/panel_format.h"
#include "ui/panel_lists.h"

namespace quorvel {

namespace {

// The window's own runner: a short job runs here, a long one through RunBusy.
class WindowJobs final : public JobRunner {
public:
    explicit WindowJobs(MainWindow& window) : m_window(window) {}

    JobEnd Run(const JobPlan& plan, const BusyWork& work) override {
        if (plan.background)
            return m_window.RunBusy(plan.caption, work);
        return RunCatching(work, {}, [](std::uint64_t, std::uint64_t) {});
    }

private:
    MainWindow& m_window;
};

} // namespace

MainWindow::MainWindow(SettingsStore& store) : m_store(store) {
    m_ownPrompter = std::make_unique<QtPrompter>(this, QStringLiteral("Quorvel"));
    m_ownChooser = std::make_unique<QtFileChooser>(this);
    m_prompter = m_ownPrompter.get();
    m_chooser = m_ownChooser.get();
    Load();
}

MainWindow::MainWindow(SettingsStore& store, Prompter& prompter, FileChooser& chooser)
    : m_store(store), m_prompter(&prompter), m_chooser(&chooser) {
    Load();
}

MainWindow::~MainWindow() {
    m_toolbar->setStyle(nullptr); // its style goes before the toolbar does
    // The secondary windows have no parent, so that they may outlive a closed main window;
    // they use this window's dialogs and go with it.
    delete m_prefs.data();
    delete m_fixer.data();
    delete m_about.data();
}

void MainWindow::Load() {
    m_folders = std::make_unique<RememberedFolders>(*m_chooser, m_store);
    m_chooser = m_folders.get();
    m_ownJobs = std::make_unique<WindowJobs>(*this);
    m_jobs = m_ownJobs.get();
    setObjectName(QStringLiteral("frmProj"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel" QUORVEL_ICON_SUFFIX)));
    // A fixed single border: minimize and close, no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // The panels' area, and under it the status line, which stays while the window is idle.
    auto* inside = new QWidget(this);
    inside->setObjectName(QStringLiteral("inside"));
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_client = new QWidget(inside);
    m_client->setObjectName(QStringLiteral("client"));
    column->addWidget(m_client);
    setCentralWidget(inside);
    TwipsLayout layout;
    BuildPanels(layout);
    BuildToolbar(layout);
    m_twips = layout.Apply();
    BuildMenus();
    // Made after the panels, so that Tab reaches it after their controls.
    m_status = new QStatusBar(inside);
    m_status->setObjectName(QStringLiteral("statusIdle"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setSizeGripEnabled(false);
    m_statusText = new QLabel(m_status);
    m_statusText->setObjectName(QStringLiteral("lblStatusLine"));
    m_statusText->setTextFormat(Qt::RichText);
    // A folder opens in the desktop's file manager.
    connect(m_statusText, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    m_status->addWidget(m_statusText, 1);
    column->addWidget(m_status);
    m_status->setFixedHeight(std::max(m_status->sizeHint().height(), m_status->minimumSizeHint().height()));

    // The file lists start empty (AppState); then the settings, the style and the mode.
    m_state.SetSaveOptions(ReadSaveOptions(m_store));
    m_state.askBeforeReplacing = ReadAskBeforeReplacing(m_store);
    const DisplayOptions display = ReadDisplayOptions(m_store);
    m_state.gMode = display.mode;
    ApplyToolbarStyle(display.toolbarStyle);
    ModeSwitch(m_state.gMode);
    ShowOutputOptions();
    FillRecentMenu();

    CenterOnScreen(this);
}

void MainWindow::BuildPanels(TwipsLayout& layout) {
    m_format = new FormatPanel(*this, layout, m_client);
    m_rip = new ExtractPanel(kRipPanel, *this, layout, m_client);
    m_ani = new ListPanel(ListPanel::Kind::Ani, *this, layout, m_client);
    m_strip = new ExtractPanel(kStripPanel, *this, layout, m_client);
    m_merge = new ListPanel(ListPanel::Kind::Merge, *this, layout, m_client);
    m_frames = {m_format, m_rip, m_ani, m_strip, m_merge};
    m_previewUpdate.setSingleShot(true);
    m_previewUpdate.setInterval(0);
    connect(&m_previewUpdate, &QTimer::timeout, this, &MainWindow::UpdatePreview);
    for (DropPanel* panel : std::initializer_list<DropPanel*>{m_format, m_rip, m_ani, m_strip, m_merge}) {
        connect(panel, &DropPanel::PreviewChanged, &m_previewUpdate, qOverload<>(&QTimer::start));
        connect(panel, &DropPanel::TitleChanged, this, &MainWindow::UpdateTitle);
    }
}

void MainWindow::UsePreviews(PreviewMaker make) {
    m_makePreview = std::move(make);
}

void MainWindow::ShowPreview() {
    if (m_preview == nullptr) {
        if (!m_makePreview)
            return;
        m_preview = m_makePreview(m_store, this);
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
        // It shows this window's work and goes with it; it keeps no program alive by itself.
        m_preview->setAttribute(Qt::WA_QuitOnClose, false);
        connect(m_preview, &PreviewSurface::HelpAsked, this,
                [this] { ShowHelpAt(QString::fromLatin1(PreviewSurface::kHelpTopic)); });
        connect(m_preview, &PreviewSurface::QuitAsked, this, &MainWindow::Exit);
    }
    UpdatePreview();
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void MainWindow::ShowDetails() {
    ShowOnce(m_details, [this] {
        auto* details = new ModelDetails(m_store, *this, this);
        connect(details, &ModelDetails::PartChosen, this, &MainWindow::PreviewPartAlone);
        // A model opened or closed meanwhile shows at once.
        connect(m_format, &DropPanel::PreviewChanged, details, [this, details] {
            if (details->isVisible())
                details->ShowModel(m_format->Preview());
        });
        return details;
    });
    if (auto* details = qobject_cast<ModelDetails*>(m_details.data()))
        details->ShowModel(m_format->Preview());
}

void MainWindow::PreviewPartAlone(int part) {
    PreviewRequest request = m_format->Preview();
    if (part < 0 || request.model == nullptr ||
        static_cast<std::size_t>(part) >= request.model->parts.size()) {
        UpdatePreview();
        return;
    }
    auto alone = std::make_shared<SmfModel>(*request.model);
    alone->parts = {request.model->parts[static_cast<std::size_t>(part)]};
    alone->partCount = 1;
    request.model = alone;
    request.title += " - " + alone->parts.front().name;
    request.focus = -1;
    ShowPreview();
    if (m_preview != nullptr)
        m_preview->Show(request);
}

PreviewSurface* MainWindow::Preview() const {
    return m_preview.data();
}

void MainWindow::UpdatePreview() {
    m_previewUpdate.stop();
    if (m_preview == nullptr)
        return;
    const std::array<const DropPanel*, kModes> panels{m_format, m_rip, m_ani, m_strip, m_merge};
    m_preview->Show(panels[static_cast<std::size_t>(m_state.gMode)]->Preview());
}

void MainWindow::ModeSwitch(int mode) {
    m_switching = true;
    for (int i = 0; i < kModes; ++i) {
        m_menuMode[static_cast<std::size_t>(i)]->setChecked(i == mode);
        m_buttons[static_cast<std::size_t>(i)]->setChecked(i == mode);
    }
    m_switching = false;
    LayoutPanels();

    const StyleLayout& layout = kStyleLayouts[static_cast<std::size_t>(m_state.gToolbarStyle)];
    QWidget* frame = m_frames[static_cast<std::size_t>(mode)];
    PlaceTwips(frame, m_twips, {kPanelLeft, layout.panelTop, kPanelWidth, kPanelHeight});
    frame->show();

    m_outerHeight = layout.windowHeight;
    const QSize client(m_twips.Px(kClientWidth), m_twips.Px(ClientHeight(layout.windowHeight)));
    m_client->setFixedSize(client);
    int menuHeight = menuBar()->heightForWidth(client.width());
    if (menuHeight < 0)
        menuHeight = menuBar()->sizeHint().height();
    setFixedSize(client.width(), menuHeight + client.height() + m_status->height());

    m_state.gMode = static_cast<std::int16_t>(mode);
    UpdateTitle();
    m_previewUpdate.start();
}

void MainWindow::OpenFile(const std::string& path) {
    ModeSwitch(0);
    m_format->OpenPath(path);
}

void MainWindow::LayoutPanels() {
    for (std::size_t k = 0; k < m_frames.size(); ++k) {
        PlaceTwips(m_frames[k], m_twips,
                   {kRestPlaces[k].left, kRestPlaces[k].top, kPanelWidth, kPanelHeight});
        m_frames[k]->hide();
    }
}

void MainWindow::ResetPanels(std::int16_t code) {
    m_format->Reset();
    m_rip->Reset();
    m_strip->Reset();
    if (code == 0 || code == 2)
        m_ani->Reset();
    if (code == 0 || code == 1)
        m_merge->Reset();
}

void MainWindow::ShowNote(const std::string& text) {
    m_prompter->Show(Message{text, kTitleNote, MessageIcon::Information});
}

void MainWindow::UpdateTitle() {
    const std::string name = m_frames[static_cast<std::size_t>(m_state.gMode)]->TitleName();
    setWindowTitle(name.empty() ? QStringLiteral("Quorvel")
                                : DisplayText(name) + QStringLiteral(" - Quorvel"));
}

void MainWindow::ShowOutputOptions() {
    const QString save = DisplayText(SaveButtonText(m_state.SaveOptions()));
    for (const DropPanel* panel : m_frames) {
        panel->SaveButton()->setToolTip(save);
        panel->SaveButton()->setAccessibleDescription(save);
    }
    // What the last save wrote was written under the options before.
    m_savedFiles.clear();
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    if (m_savedFiles.empty()) {
        m_statusText->setText(DisplayText(OutputStatusText(m_state.SaveOptions())).toHtmlEscaped());
        m_statusText->setToolTip(QString());
        m_statusText->setTextInteractionFlags(Qt::NoTextInteraction);
        m_statusText->setFocusPolicy(Qt::NoFocus);
        return;
    }
    const QString said = DisplayText(SavedStatusText(m_savedFiles)).toHtmlEscaped();
    // As the system writes folders: backslashes on Windows.
    const QString folder = QDir::toNativeSeparators(DisplayText(m_savedFolder));
    // A long folder is shortened in its middle to what the line has room for; the tooltip and
    // the link keep it whole.
    const QFontMetrics metrics = m_statusText->fontMetrics();
    const int room = m_client->width() - metrics.horizontalAdvance(said + QLatin1Char(' ')) -
                     metrics.averageCharWidth() * 2;
    const QString shown = metrics.elidedText(folder, Qt::ElideMiddle, std::max(room, 0));
    const QString link = QUrl::fromLocalFile(QDir::fromNativeSeparators(folder)).toString();
    m_statusText->setText(
        QStringLiteral("%1 <a href=\"%2\">%3</a>").arg(said, link.toHtmlEscaped(), shown.toHtmlEscaped()));
    m_statusText->setToolTip(folder);
    // The link is reached by Tab too, after the panel's controls.
    m_statusText->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_statusText->setFocusPolicy(Qt::TabFocus);
}

void MainWindow::Saved(const std::vector<std::string>& written, const std::string& folder) {
    m_savedFiles = written;
    m_savedFolder = folder;
    UpdateStatus();
}

void MainWindow::Opened(const std::vector<std::string>& paths) {
    WriteRecentFiles(m_store, WithOpened(ReadRecentFiles(m_store), paths));
    // Opened from Open Recent, dropped or named on the command line: the outputs go beside it,
    // and so the next open-file dialog starts there.
    if (!paths.empty() && !FolderOfPath(paths.front()).empty())
        WriteLastFolder(m_store, FolderOfPath(paths.front()));
    FillRecentMenu();
    if (!m_savedFiles.empty()) {
        m_savedFiles.clear(); // a new file: the next save is another story
        UpdateStatus();
    }
}

void MainWindow::Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_preview != nullptr)
        m_preview->close(); // which keeps its place
    WriteDisplayOptions(m_store, m_state.Display());
    m_state.loadedModel.reset();
    m_state.gAniFiles.Clear();
    m_state.gMergeFiles.Clear();
}

JobEnd MainWindow::RunBusy(const std::string& caption, const BusyWork& work) {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBusy"));
    bar->setSizeGripEnabled(false);
    auto* label = new QLabel(DisplayText(caption), bar);
    label->setObjectName(QStringLiteral("lblBusy"));
    auto* progress = new QProgressBar(bar);
    progress->setObjectName(QStringLiteral("progressBusy"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    bar->addWidget(label, 1);
    bar->addPermanentWidget(progress);
    bar->addPermanentWidget(cancel);
    setStatusBar(bar);
    // The window is narrow and of fixed width: a short caption, a bar as wide as its percentage
    // and some, and Cancel all fit beside each other.
    progress->setFixedWidth(progress->fontMetrics().horizontalAdvance(QStringLiteral("100%")) +
                            m_twips.Px(450));
    // The window grows by the bar rather than squeezing its panels, and its controls rest, so
    // that nothing else starts while the work runs.
    const QSize before = size();
    setFixedSize(before.width(), before.height() + bar->sizeHint().height());
    const std::array<QWidget*, 3> resting{m_client, menuBar(), m_toolbar};
    for (QWidget* widget : resting)
        widget->setEnabled(false);
    m_busyCancel = cancel;

    constexpr int kSteps = 1000;
    progress->setRange(0, kSteps);
    progress->setValue(0);
    std::stop_source stop;
    connect(cancel, &QPushButton::clicked, cancel, [&stop, cancel, label] {
        stop.request_stop();
        cancel->setEnabled(false);
        label->setText(QStringLiteral("Cancelling..."));
    });
    const JobEnd end = RunWhileTakingEvents(work, stop, [progress](std::uint64_t done, std::uint64_t total) {
        if (total != 0)
            progress->setValue(static_cast<int>(std::min(done, total) * kSteps / total));
    });

    m_busyCancel = nullptr;
    for (QWidget* widget : resting)
        widget->setEnabled(true);
    setStatusBar(nullptr);
    delete bar; // now rather than later, so that no trace of it outlasts the work
    setFixedSize(before);
    if (m_closeWhenIdle)
        QTimer::singleShot(0, this, &QWidget::close); // once the handler that ran the work has ended
    return end;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_busyCancel != nullptr) {
        // The work must end first: it is asked to, and the window closes once it has.
        m_closeWhenIdle = true;
        m_busyCancel->click();
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

} // namespace quorvel
