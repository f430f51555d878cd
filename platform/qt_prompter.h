// The message box seam on QMessageBox: modal, the message's icon and title, one OK button or
// the question's buttons.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "platform/prompter.h"

class QMessageBox;

namespace quorvel {

class QtPrompter final : public Prompter {
public:
    // fallbackTitle is shown when a message has no title of its own.
    QtPrompter(QWidget* parent, QString fallbackTitle);
    void Show(const Message& message) override;
    std::size_t Ask(const Question& question) override;

private:
    QPointer<QWidget> m_parent;
    QString m_fallbackTitle;
};

// The width a window needs for its title to show whole in a window manager's title bar.
int TitleRoom(const QString& title, const QFont& font);
// Makes a message box at least as wide as its title needs.
void WidenForTitle(QMessageBox& box);

// Decodes file or model text for display: UTF-8 when it is valid, else Latin-1.
QString DisplayText(const std::string& bytes);

} // namespace quorvel
