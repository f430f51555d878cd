#include "platform/qt_controls.h"

#include <memory>
#include <utility>

namespace quorvel {

void OnChosen(QAbstractButton* option, std::function<void()> chosen) {
    auto handler = std::make_shared<std::function<void()>>(std::move(chosen));
    // A click on an option that is on leaves it on, so no toggle tells of it; its press does.
    auto wasOn = std::make_shared<bool>(false);
    QObject::connect(option, &QAbstractButton::pressed, option, [option, wasOn] { *wasOn = option->isChecked(); });
    QObject::connect(option, &QAbstractButton::toggled, option, [handler](bool on) {
        if (on)
            (*handler)();
    });
    QObject::connect(option, &QAbstractButton::clicked, option, [handler, wasOn] {
        if (std::exchange(*wasOn, false))
            (*handler)();
    });
}

} // namespace quorvel
