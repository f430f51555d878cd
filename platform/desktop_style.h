// The look every window of the programs shares: the platform's style, with a keyboard focus
// frame that stands out in light and dark palettes alike, and option and check indicators that
// grow with the text beside them.
#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

namespace quorvel {

class DesktopStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Over base, which the style takes; null: the platform's own.
    explicit DesktopStyle(QStyle* base = nullptr) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// Puts DesktopStyle over the application's style: the platform's, or the one -style named.
void UseDesktopStyle();

// How far apart two colours stand for the eye: the ratio of their relative luminances (each
// + 0.05), from 1 (the same) to 21 (black on white), as the accessibility guidelines count it.
double ContrastRatio(const QColor& a, const QColor& b);
// The focus frame's colour on background: the palette's highlight where it stands out enough
// for a thin line (3:1), else the text colour, which always does.
QColor FocusFrameColor(const QPalette& palette, const QColor& background);
// The focus frame's line width in pixels.
inline constexpr int kFocusFrameWidth = 2;

} // namespace quorvel
