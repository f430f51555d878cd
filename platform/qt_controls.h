// Controls that behave as the design's do, shared by every window of the programs.
#pragma once

#include <QRadioButton>

namespace quorvel {

// An option button that takes a click anywhere in its place, as the design's options do, not
// only on its circle and its text: a window that grows with the font leaves room beside the
// text that the user may well aim at.
class OptionButton final : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace quorvel
