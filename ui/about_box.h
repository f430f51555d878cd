// The About box: the program's title, version and description.
#pragma once

#include <QDialog>

#include "platform/twips.h"

namespace quorvel {

// A modeless tool window that deletes itself when closed by OK, Enter, Esc or its close box.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // How the box turns its twips into pixels, at the system font it was made with.
    const TwipsScale& Twips() const { return m_twips; }

private:
    TwipsScale m_twips;
};

} // namespace quorvel
