#include "platform/desktop_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

double Luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// A thin line needs this much contrast to be seen against what is around it.
constexpr double kLineContrast = 3.0;

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusFrameColor(const QPalette& palette, const QColor& background) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    if (ContrastRatio(highlight, background) >= kLineContrast)
        return highlight;
    return palette.color(QPalette::Active, QPalette::WindowText);
}

void DesktopStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    // The platform styles draw it faint (Fusion) or dotted (Windows), lost on a dark palette.
    // Shown, as they show it, once the keyboard has moved the focus.
    if (element == PE_FrameFocusRect && option != nullptr) {
        if (!(option->state & State_KeyboardFocusChange))
            return;
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const QColor background = focus != nullptr && focus->backgroundColor.isValid()
                                      ? focus->backgroundColor
                                      : option->palette.color(QPalette::Window);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(FocusFrameColor(option->palette, background));
        const QRect r = option->rect;
        const int w = std::min({kFocusFrameWidth, r.width() / 2, r.height() / 2});
        painter->drawRect(r.left(), r.top(), r.width(), w);
        painter->drawRect(r.left(), r.bottom() + 1 - w, r.width(), w);
        painter->drawRect(r.left(), r.top() + w, w, r.height() - 2 * w);
        painter->drawRect(r.right() + 1 - w, r.top() + w, w, r.height() - 2 * w);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DesktopStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion tells a button's focus by a tint of its outline only; every style gets the frame.
    if (element == CE_PushButton && option != nullptr && (option->state & State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        focus.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

int DesktopStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int own = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight: {
        // The platform's size is made for its default font: with a larger one, the circle and
        // the box grow to the height of the capitals and descenders beside them.
        const QFontMetrics metrics = option != nullptr  ? option->fontMetrics
                                     : widget != nullptr ? widget->fontMetrics()
                                                         : QFontMetrics(QApplication::font());
        return std::max(own, metrics.ascent() + metrics.descent() / 2);
    }
    default:
        return own;
    }
}

void UseDesktopStyle() {
    // The proxy takes the base for its own, so it gets a fresh one of the same kind.
    QApplication::setStyle(new DesktopStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace quorvel
