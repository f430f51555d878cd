#include "ui/panel_common.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "model/read_file.h"
#include "platform/message.h"
#include "platform/qt_file_chooser.h"
#include "platform/qt_prompter.h"
#include "ui/window_layout.h"

namespace quorvel {

void PlaceFitted(QWidget* widget, int left, int top, int width, int height) {
    const QSize hint = widget->sizeHint();
    const int w = std::max(Px(width), hint.width());
    const int h = std::max(Px(height), hint.height());
    const int y = Px(top) - (h - Px(height)) / 2;
    widget->setGeometry(Px(left), y, w, h);
}

void KeepInside(QWidget* frame) {
    std::vector<QWidget*> controls;
    int overflow = 0;
    int left = frame->width();
    for (QObject* child : frame->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        controls.push_back(widget);
        overflow = std::max(overflow, widget->geometry().right() + 1 - frame->width());
        left = std::min(left, widget->x());
    }
    if (overflow <= 0)
        return;
    // The controls move together, so that they stay aligned with each other.
    const int shift = std::min(overflow, left);
    for (QWidget* widget : controls)
        widget->move(widget->x() - shift, widget->y());
    frame->resize(frame->width() + overflow - shift, frame->height());
}

QFont PanelFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    return font;
}

void MakeValueLabel(QLabel* label) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
}

void MakeListCombo(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->lineEdit()->setAcceptDrops(false);
}

void MakeNameBox(QLineEdit* box) {
    box->setAcceptDrops(false);
}

void ClearOptions(QButtonGroup& group) {
    // An exclusive group refuses to uncheck its checked button.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons())
        button->setChecked(false);
    group.setExclusive(true);
}

std::string OutputFolder() {
    return QDir::currentPath().toStdString();
}

std::vector<std::string> DroppedSmfFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (file.isFile() && file.suffix().compare(QStringLiteral("smf"), Qt::CaseInsensitive) == 0)
            paths.push_back(QDir::toNativeSeparators(file.absoluteFilePath()).toStdString());
    }
    return paths;
}

DropPanel::DropPanel(int index, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Frame_%1").arg(index));
    setFrameStyle(QFrame::Box | QFrame::Sunken); // the etched line of a captionless frame
    setAcceptDrops(true);
    resize(Px(kPanelWidth), Px(kPanelHeight));
}

void DropPanel::dragEnterEvent(QDragEnterEvent* event) {
    if (TakesDrop(DroppedSmfFiles(event->mimeData())))
        event->acceptProposedAction();
}

void DropPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesDrop(DroppedSmfFiles(event->mimeData())))
        event->acceptProposedAction();
}

void DropPanel::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedSmfFiles(event->mimeData());
    if (!TakesDrop(paths))
        return;
    event->acceptProposedAction();
    Dropped(paths);
}

std::array<QPushButton*, 2> ModelPanel::MakeOpenAndSave(const QString& name) {
    std::array<QPushButton*, 2> buttons{new QPushButton(QStringLiteral("..."), this),
                                        new QPushButton(QStringLiteral("Save"), this)};
    PlaceTwips(buttons[0], 3525, 360, 300, 240);
    PlaceTwips(buttons[1], 2280, 3240, 1215, 495);
    for (int i = 0; i < 2; ++i) {
        QPushButton* button = buttons[static_cast<std::size_t>(i)];
        button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { CmdClick(i); });
    }
    return buttons;
}

void ModelPanel::CmdClick(int index) {
    if (index == 0)
        Open();
    else if (index == 1)
        Save();
}

void ModelPanel::Open() {
    if (const std::optional<std::string> path = m_host.Chooser().OpenOne(FileFilter{}))
        Read(*path);
}

void ModelPanel::Dropped(const std::vector<std::string>& paths) {
    // As the dialog does: the outputs go beside the file.
    MoveCurrentFolderTo(QString::fromStdString(paths.front()));
    Read(paths.front());
}

void ModelPanel::Read(const std::string& path) {
    ReadResult read = ReadModelFile(path);
    if (!read.ok()) {
        m_host.Messages().Show(Message{ReadFaultText(read, path), kTitleReadError, MessageIcon::Information});
        return;
    }
    m_host.State().loadedModel = std::move(read.model);
    m_host.ResetPanels(0);
    Show(path);
}

SmfModel& ModelPanel::Model() {
    std::optional<SmfModel>& loaded = m_host.State().loadedModel;
    return loaded ? *loaded : m_none;
}

QString Shown(std::string_view text) {
    return DisplayText(std::string(text));
}

} // namespace quorvel
