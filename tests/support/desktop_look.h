// The desktop a window test runs on: the system font at a size, and a light or dark palette.
#pragma once

#include <QFont>
#include <QPalette>
#include <string>

namespace quorvel::test {

enum class Palette { Light, Dark };

struct Look {
    double points;
    Palette palette = Palette::Light;

    // "9pt", "11pt_dark": for the names of tests and pictures.
    std::string Name() const;
};

// Puts the look in force for the windows made while it lives, and the one before back after.
class DesktopLook {
public:
    explicit DesktopLook(const Look& look);
    ~DesktopLook();
    DesktopLook(const DesktopLook&) = delete;
    DesktopLook& operator=(const DesktopLook&) = delete;

private:
    QFont m_font;
    QPalette m_palette;
};

// A dark palette for the Fusion style, as dark desktop themes give.
QPalette DarkPalette();

} // namespace quorvel::test
