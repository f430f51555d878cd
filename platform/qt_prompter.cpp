#include "platform/qt_prompter.h"

#include <QMessageBox>
#include <QStringDecoder>

namespace quorvel {

QtPrompter::QtPrompter(QWidget* parent, QString fallbackTitle)
    : m_parent(parent), m_fallbackTitle(std::move(fallbackTitle)) {}

void QtPrompter::Show(const Message& message) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (message.icon) {
    case MessageIcon::Information:
        icon = QMessageBox::Information;
        break;
    case MessageIcon::Exclamation:
        icon = QMessageBox::Warning;
        break;
    case MessageIcon::Error:
        icon = QMessageBox::Critical;
        break;
    }
    QString text = DisplayText(message.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString title = message.title.empty() ? m_fallbackTitle : DisplayText(message.title);
    QMessageBox box(icon, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

QString DisplayText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace quorvel
