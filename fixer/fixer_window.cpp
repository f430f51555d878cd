#include "fixer/fixer_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

#include "fixer/line_endings.h"
#include "platform/background_work.h"
#include "platform/file_chooser.h"
#include "platform/prompter.h"
#include "platform/qt_twips.h"

namespace quorvel {

namespace {

// The title's type, and the smallest it is set in, against the design's window font.
constexpr int kTitlePoints = 18;
constexpr int kSmallestTitlePoints = 12;

} // namespace

FixerWindow::FixerWindow(FileChooser& chooser, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_chooser(chooser), m_prompter(prompter) {
    m_ownJobs = std::make_unique<EventLoopJobs>(
        [this](std::uint64_t done, std::uint64_t total) { ShowProgress(done, total); });
    m_jobs = m_ownJobs.get();
    setObjectName(QStringLiteral("formFix"));
    setWindowTitle(QStringLiteral("SMF Funky File Fixer"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/fixer" QUORVEL_ICON_SUFFIX)));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A closed window is gone; the next opening starts from the design again.
    setAttribute(Qt::WA_DeleteOnClose);
    TwipsLayout layout;

    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("Label1"));
    // Empty until a file is chosen; a screen reader says so.
    m_fileName->setAccessibleName(QStringLiteral("No file chosen"));
    m_fileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_fileName->setLineWidth(1);
    m_fileName->setIndent(3);
    m_fileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_fileName->setFont(DesignFont(kTitlePoints));
    // Empty at first, it comes to show a title, or at the least an ellipsis, in its large type.
    layout.Place(m_fileName, {120, 120, 2780, 495}, {QStringLiteral("\u2026")});

    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setObjectName(QStringLiteral("Command1"));
    layout.Place(m_open, {3000, 120, 1215, 495});

    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("Command2"));
    layout.Place(m_save, {1680, 720, 1215, 495});

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command3"));
    layout.Place(m_cancel, {3000, 720, 1215, 495});

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setAccessibleName(QStringLiteral("Lines converted"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout.Place(m_progress, {120, 1320, 4095, 195});
    m_twips = layout.Apply();
    setFixedSize(m_twips.Px(4335), m_twips.Px(1605));

    connect(m_open, &QPushButton::clicked, this, &FixerWindow::Open);
    connect(m_save, &QPushButton::clicked, this, &FixerWindow::Save);
    connect(m_cancel, &QPushButton::clicked, this, &FixerWindow::close);

    CenterOnScreen(this);
}

void FixerWindow::closeEvent(QCloseEvent* event) {
    // The conversion runs inside this window's Save, which must end before the window goes.
    if (m_converting) {
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FixerWindow::Open() {
    const std::optional<std::string> chosen = m_chooser.OpenOne(FileFilter{"Open", "SMF Files (*.smf)"});
    // A cancelled dialog still reports the file chosen before it, so label and path stay.
    if (!chosen)
        return;
    m_fixPath = *chosen;
    const QString path = QString::fromStdString(m_fixPath);
    m_fileName->setToolTip(path);
    ShowTitle(QFileInfo(path).fileName());
    // The next step is Save: Enter takes it.
    m_save->setDefault(true);
    m_save->setFocus();
}

void FixerWindow::ShowTitle(const QString& title) {
    // The label is narrow for its large type: a longer title is set smaller, down to a size
    // that still reads well, and only then shortened in the middle, keeping its extension.
    const int room = TextRect(m_fileName).width();
    QFont font;
    for (int points = kTitlePoints; points >= kSmallestTitlePoints; --points) {
        font = DesignFont(points);
        if (TextWidth(QFontMetrics(font), title) <= room)
            break;
    }
    m_fileName->setFont(font);
    m_fileName->setText(ElideToWidth(QFontMetrics(font), title, room));
    m_fileName->setAccessibleName(title);
}

void FixerWindow::Save() {
    if (m_fixPath.empty()) {
        m_prompter.Show(Message{"No file selected", kTitleNotSaved, MessageIcon::Exclamation});
        return;
    }

    m_converting = true;
    for (QPushButton* button : {m_open, m_save, m_cancel})
        button->setEnabled(false);
    m_progress->setValue(0);

    // The conversion runs off the window's thread, which repaints and shows its progress
    // meanwhile; the buttons rest, and the window will not close, until it has ended.
    JobResult<Outcome> job =
        RunJob(*m_jobs, JobPlan{"Converting...", true}, m_fixPath,
               [](const std::string& path, std::stop_token, const ProgressTeller& tell) {
                   return FixFile(path, [&tell](std::size_t done, std::size_t total) { tell(done, total); });
               });
    const Outcome outcome = !job.fault.empty() ? Refusal(job.fault + "\r\n" + m_fixPath)
                            : job.result       ? std::move(*job.result)
                                               : Refusal(m_fixPath);

    m_converting = false;
    for (QPushButton* button : {m_open, m_save, m_cancel})
        button->setEnabled(true);
    // A file without line feeds has nothing to count; a saved file shows a full bar all the same.
    m_progress->setValue(outcome.done ? m_progress->maximum() : 0);

    const QPointer<FixerWindow> self(this);
    m_prompter.Show(outcome.message);
    if (self && (outcome.done || m_closeWhenDone))
        close();
}

void FixerWindow::ShowProgress(std::uint64_t done, std::uint64_t total) {
    // The bar counts in int; a file with more line feeds than that moves it in larger steps.
    const std::uint64_t step = total / static_cast<std::uint64_t>(INT_MAX) + 1;
    const int maximum = std::max(static_cast<int>(total / step), 1);
    if (m_progress->maximum() != maximum)
        m_progress->setRange(0, maximum);
    m_progress->setValue(done >= total ? maximum : static_cast<int>(done / step));
}

} // namespace quorvel
