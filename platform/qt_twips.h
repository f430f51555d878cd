// Window geometry from twips, shared by every window of the programs: one scale per window,
// taken from the system font, and the design's fonts as sizes relative to it.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "platform/twips.h"

namespace quorvel {

// The system font at a size of the design, which drew its windows for a window font of 8.25
// points: 9.75 gives 9.75/8.25 of the system font's size.
QFont DesignFont(double designPoints, bool bold = false);

QRect ToRect(const PixelRect& place);

// Places a control at its designed place, in a window of that scale.
void PlaceTwips(QWidget* widget, const TwipsScale& scale, const TwipsRect& place);

// Where a control's style draws its text: inside its frame, margins, indicator or arrow, in the
// control's own coordinates. Null for a control without a one-line text of its own.
QRect TextRect(const QWidget* control);

// The text a control shows in its TextRect.
QString OwnText(const QWidget* control);

// The width a line of text takes as a label lays it out: eliding counts in whole advances,
// drawing in the glyphs' outline, which may stand a pixel further out.
int TextWidth(const QFontMetrics& metrics, const QString& text);

// The text shortened in its middle until TextWidth holds it in width pixels.
QString ElideToWidth(const QFontMetrics& metrics, const QString& text, int width);

// The controls of one window at their places in twips, all turned into pixels at one scale:
// the one the system font asks for, or a finer one where a control would not hold its text
// otherwise (a font wider than the design's, a style with wider margins).
class TwipsLayout {
public:
    TwipsLayout();

    // Places control at place now and again at the chosen scale; texts are what else it may
    // come to show, beside its own text.
    void Place(QWidget* control, const TwipsRect& place, const QStringList& texts = {});
    // Room that no placed control holds on its own: twips that must hold pixels at least.
    void Hold(int twips, double pixels);

    // Chooses the scale and moves every placed control to its place in pixels.
    const TwipsScale& Apply();

private:
    struct Placed {
        QPointer<QWidget> control;
        TwipsRect place;
        QStringList texts;
    };
    std::vector<Placed> m_placed;
    TwipsScale m_scale;
};

// Centres a window on the screen of its parent, or on the primary screen.
void CenterOnScreen(QWidget* window);

} // namespace quorvel
