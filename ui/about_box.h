// The About box: the program's title, version and description.
#pragma once

#include <QDialog>

namespace quorvel {

// A modeless tool window that deletes itself when closed by OK, Enter, Esc or its close box.
class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* parent = nullptr);
};

} // namespace quorvel
