#include "fixer/form_fix.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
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
#include "platform/file_chooser.h"
#include "platform/prompter.h"
#include "platform/qt_twips.h"

namespace quorvel {

namespace {


constexpr int kTitlePoints = 18;
constexpr int kSmallestTitlePoints = 12;

// Long enough to keep the bar moving, short enough that converting stays quick.
constexpr qint64 kRepaintMilliseconds = 40;

} // namespace

FormFix::FormFix(FileChooser& chooser, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_chooser(chooser), m_prompter(prompter) {
    setObjectName(QStringLiteral("formFix"));
    setWindowTitle(QStringLiteral("SMF Funky File Fixer"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/fixer.svg")));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A closed window is gone; the next opening starts from the design again.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Px(4335), Px(1605));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1->setLineWidth(1);
    Label1->setIndent(3);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont labelFont = Label1->font();
    labelFont.setPointSize(kTitlePoints);
    Label1->setFont(labelFont);
    PlaceTwips(Label1, 120, 120, 2780, 495);

    Command1 = new QPushButton(QStringLiteral("Open"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    PlaceTwips(Command1, 3000, 120, 1215, 495);

    Command2 = new QPushButton(QStringLiteral("Save"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    PlaceTwips(Command2, 1680, 720, 1215, 495);

    Command3 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    PlaceTwips(Command3, 3000, 720, 1215, 495);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    PlaceTwips(ProgressBar1, 120, 1320, 4095, 195);

    connect(Command1, &QPushButton::clicked, this, &FormFix::Open);
    connect(Command2, &QPushButton::clicked, this, &FormFix::Save);
    connect(Command3, &QPushButton::clicked, this, &FormFix::close);

    CenterOnScreen(this);
}

void FormFix::closeEvent(QCloseEvent* event) {
    // The conversion repaints the window as it goes; the window must outlive it.
    if (m_converting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FormFix::Open() {
    const std::optional<std::string> chosen = m_chooser.OpenOne(FileFilter{"Open", "SMF Files (*.smf)"});
    // A cancelled dialog still reports the file chosen before it, so label and path stay.
    if (!chosen)
        return;
    mFixPath = *chosen;
    const QString path = QString::fromStdString(mFixPath);
    Label1->setToolTip(path);
    ShowTitle(QFileInfo(path).fileName());
}

void FormFix::ShowTitle(const QString& title) {
    // The label is narrow for its large type: a longer title is set smaller, down to a size
    // that still reads well, and only then shortened in the middle, keeping its extension.
    const int room = Label1->contentsRect().width() - 2 * Label1->indent();
    QFont font = Label1->font();
    for (int points = kTitlePoints; points >= kSmallestTitlePoints; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(title) <= room)
            break;
    }
    Label1->setFont(font);
    Label1->setText(QFontMetrics(font).elidedText(title, Qt::ElideMiddle, room));
}

void FormFix::Save() {
    if (mFixPath.empty()) {
        m_prompter.Show(Message{"No file selected", kTitleNotSaved, MessageIcon::Exclamation});
        return;
    }

    m_converting = true;
    for (QPushButton* button : {Command1, Command2, Command3})
        button->setEnabled(false);
    ProgressBar1->setValue(0);
    m_sinceRepaint.invalidate();

    const Outcome outcome =
        FixFile(mFixPath, [this](std::size_t done, std::size_t total) { ShowProgress(done, total); });

    m_converting = false;
    for (QPushButton* button : {Command1, Command2, Command3})
        button->setEnabled(true);
    // A file without line feeds has nothing to count; a saved file shows a full bar all the same.
    ProgressBar1->setValue(outcome.saved() ? ProgressBar1->maximum() : 0);

    const QPointer<FormFix> self(this);
    m_prompter.Show(outcome.message);
    if (self && outcome.saved())
        close();
}

void FormFix::ShowProgress(std::size_t done, std::size_t total) {
    if (done < total && m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < kRepaintMilliseconds)
        return;
    // The bar counts in int; a file with more line feeds than that moves it in larger steps.
    const std::size_t step = total / static_cast<std::size_t>(INT_MAX) + 1;
    const int maximum = std::max(static_cast<int>(total / step), 1);
    if (ProgressBar1->maximum() != maximum)
        ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(done >= total ? maximum : static_cast<int>(done / step));
    // Repaint, but take no clicks or keys: the file is half converted in memory.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.start();
}

} // namespace quorvel
