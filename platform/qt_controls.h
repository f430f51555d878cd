// Controls that behave as the design's do, shared by every window of the programs.
#pragma once

#include <QAbstractButton>
#include <QRadioButton>
#include <functional>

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

// Runs chosen as the design's Click of an option: whenever the option turns on, by a click, a
// key or an assistive tool that toggles it, and on a click on it while it is on already. Each
// of these runs it once.
void OnChosen(QAbstractButton* option, std::function<void()> chosen);

} // namespace quorvel
