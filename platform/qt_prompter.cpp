#include "platform/qt_prompter.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringDecoder>

namespace quorvel {

QtPrompter::QtPrompter(QWidget* parent, QString fallbackTitle)
    : m_parent(parent), m_fallbackTitle(std::move(fallbackTitle)) {}

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

} // namespace

void QtPrompter::Show(const Message& message) {
    QString text = DisplayText(message.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString title = message.title.empty() ? m_fallbackTitle : DisplayText(message.title);
    QMessageBox box(BoxIcon(message.icon), title, text, QMessageBox::Ok, m_parent);
    WidenForTitle(box);
    box.exec();
}

std::size_t QtPrompter::Ask(const Question& question) {
    const Message& message = question.message;
    QString text = DisplayText(message.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString title = message.title.empty() ? m_fallbackTitle : DisplayText(message.title);
    QMessageBox box(BoxIcon(message.icon), title, text, QMessageBox::NoButton, m_parent);
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < question.buttons.size(); ++i) {
        // The escape button rejects, the others accept: the box lays them out as the platform does.
        const QMessageBox::ButtonRole role =
            i == question.escapeButton ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        buttons.push_back(box.addButton(DisplayText(question.buttons[i]), role));
    }
    if (question.defaultButton < buttons.size())
        box.setDefaultButton(buttons[question.defaultButton]);
    if (question.escapeButton < buttons.size())
        box.setEscapeButton(buttons[question.escapeButton]);
    WidenForTitle(box);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return i;
    }
    return question.escapeButton;
}

int TitleRoom(const QString& title, const QFont& font) {
    // Window managers draw titles in a bold face of about the system font, beside an icon and
    // up to three buttons of about a line's height each.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 5 * metrics.height();
}

void WidenForTitle(QMessageBox& box) {
    // The box sizes itself to its text when shown; a spacer as wide as the title needs keeps
    // a short text from leaving a box so narrow that its title is cut.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    grid->addItem(new QSpacerItem(TitleRoom(box.windowTitle(), box.font()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString DisplayText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace quorvel
