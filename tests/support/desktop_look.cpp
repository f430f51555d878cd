/*
 * Changes the application-wide font and palette for a test and puts the former ones back when the
 * object goes. Both belong to QApplication, so one must exist first, and looks that nest must end
 * in the reverse order of their making.
 */
#include "tests/support/desktop_look.h"

#include <QApplication>
#include <QColor>

namespace quorvel::test {

// The cast cuts the fraction off: 9.75 points in the light palette give "9pt".
std::string Look::Name() const {
    return std::to_string(static_cast<int>(points)) + "pt" + (palette == Palette::Dark ? "_dark" : "");
}

DesktopLook::DesktopLook(const Look& look)
    : m_font(QApplication::font()), m_palette(QApplication::palette()) {
    // Starts from the font in force, so that its family and weight stay and the size alone
    // changes.
    QFont font = m_font;
    font.setPointSizeF(look.points);
    QApplication::setFont(font);
    // A light look leaves the palette in force as it is.
    if (look.palette == Palette::Dark)
        QApplication::setPalette(DarkPalette());
}

DesktopLook::~DesktopLook() {
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

QPalette DarkPalette() {
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor muted(128, 128, 128);
    const QColor accent(42, 130, 218);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, accent.lighter(130));
    palette.setColor(QPalette::LinkVisited, accent.lighter(110));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // lighter(150) multiplies the colour's value by 1.5, so 53 becomes about 79; darker(150)
    // divides by it and gives about 35.
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group sets the role in all groups, so the disabled text is muted last, or
    // the calls above would overwrite it.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    return palette;
}

} // namespace quorvel::test
