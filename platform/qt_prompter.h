// The message box seam on QMessageBox: modal, one OK button, the message's icon and title.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/prompter.h"

namespace quorvel {

class QtPrompter final : public Prompter {
public:
    // fallbackTitle is shown when a message has no title of its own.
    QtPrompter(QWidget* parent, QString fallbackTitle);
    void Show(const Message& message) override;

private:
    QPointer<QWidget> m_parent;
    QString m_fallbackTitle;
};

// Decodes file or model text for display: UTF-8 when it is valid, else Latin-1.
QString DisplayText(const std::string& bytes);

} // namespace quorvel
