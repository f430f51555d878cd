/*
 * Turns places designed in twips into widget geometry, and finds a scale at which the controls
 * hold their texts. A window's TwipsLayout starts from the system font's scale, collects controls
 * through Place and extra demands through Hold, and settles both in Apply. Apply asks TextRect how
 * much of a control its style leaves for text, compares that with the texts it may show, and makes
 * the scale finer where one would not fit. The text rectangles are worked out from style options
 * filled in here, so they must match how Qt's own widgets fill theirs when painting.
 */
#include "platform/qt_twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>

namespace quorvel {

namespace {

// A text box keeps its text two pixels in from each side of its contents.
constexpr int kLineEditSideMargin = 2;
// A toolbar button keeps its caption this far below the picture.
constexpr int kToolButtonImageGap = 4;

// Follows QLabel's own layout: the contents less the margin, then less the indent on the sides the
// text is aligned to. Centred text has no such side and loses nothing.
QRect LabelTextRect(const QLabel* label) {
    const int margin = label->margin();
    QRect rect = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    // A framed label without an indent of its own keeps half an "x" from the frame on the
    // side its text is aligned to.
    int indent = label->indent();
    // A negative indent means none was set. With an "x" 8 pixels wide and a margin of 1, a framed
    // label gets 8 / 2 - 1 = 3 pixels; an unframed one stays negative and is skipped below.
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        // Swaps left and right for right-to-left layouts, so that the indent comes off the edge
        // where the text really starts.
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + indent);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - indent);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + indent);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - indent);
    }
    return rect;
}

QRect ButtonTextRect(const QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // A style may reserve room for the frame of a default button, so these flags can change the
    // rectangle it returns.
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    }
    return button->style()->subElementRect(contents, &option, button);
}

// Where a text box of that size draws its text, in its own coordinates.
QRect LineEditTextRect(const QLineEdit* box, const QSize& size) {
    QStyleOptionFrame option;
    option.initFrom(box);
    // Uses the size passed in, not the box's own: a combo asks for the size its field will give
    // the text box, which may not have been laid out yet.
    option.rect = QRect(QPoint(), size).marginsRemoved(box->contentsMargins());
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
    return contents.adjusted(kLineEditSideMargin, 0, -kLineEditSideMargin, 0);
}

QRect ComboTextRect(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The field is in the combo's coordinates, while LineEditTextRect starts from the text box's
    // own corner; hence the shift by the field's top left below.
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // An editable combo's text box fills the field, as the combo lays it out when resized.
    if (const QLineEdit* edit = combo->lineEdit())
        return LineEditTextRect(edit, field.size()).translated(field.topLeft());
    return field;
}

QRect ToolButtonTextRect(const QToolButton* button) {
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.toolButtonStyle = button->toolButtonStyle();
    option.subControls = QStyle::SC_ToolButton;
    const QStyle* style = button->style();
    const QRect face = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const QRect label = face.adjusted(frame, frame, -frame, -frame);
    // The caption gets what is left under the picture: with an icon 16 pixels high the top moves
    // down by 16 + 4 - 1 = 19 pixels and the bottom up by 1.
    if (option.toolButtonStyle == Qt::ToolButtonTextUnderIcon && !button->icon().isNull())
        return label.adjusted(0, button->iconSize().height() + kToolButtonImageGap - 1, 0, -1);
    return label;
}

} // namespace

// A font set in pixels reports a point size of -1, so its pixel size is scaled instead, and kept
// at 1 or more because Qt rejects a pixel size of 0.
QFont DesignFont(double designPoints, bool bold) {
    QFont font = QApplication::font();
    const double ratio = designPoints / kDesignFontPoints;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ratio);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * ratio)));
    font.setBold(bold);
    return font;
}

QRect ToRect(const PixelRect& place) {
    return {place.x, place.y, place.width, place.height};
}

void PlaceTwips(QWidget* widget, const TwipsScale& scale, const TwipsRect& place) {
    widget->setGeometry(ToRect(scale.Place(place)));
}

int TextWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(Qt::TextSingleLine, text).width();
}

// Each pass elides the original text again for one pixel less, since eliding the shortened text
// would add a second ellipsis. The loop ends at 0 at the latest, so a width too small even for the
// ellipsis still returns, with a text that may be wider than asked.
QString ElideToWidth(const QFontMetrics& metrics, const QString& text, int width) {
    QString shown = metrics.elidedText(text, Qt::ElideMiddle, width);
    for (int less = width - 1; less >= 0 && TextWidth(metrics, shown) > width; --less)
        shown = metrics.elidedText(text, Qt::ElideMiddle, less);
    return shown;
}

// A null rectangle makes Apply skip the control when choosing the scale; it is still placed. Rich
// text is left out because its markup cannot be measured as a plain line.
QRect TextRect(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->textFormat() == Qt::RichText ? QRect() : LabelTextRect(label);
    if (const auto* option = qobject_cast<const QRadioButton*>(control))
        return ButtonTextRect(option, QStyle::SE_RadioButtonContents);
    if (const auto* push = qobject_cast<const QPushButton*>(control))
        return ButtonTextRect(push, QStyle::SE_PushButtonContents);
    if (const auto* tool = qobject_cast<const QToolButton*>(control))
        return ToolButtonTextRect(tool);
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return LineEditTextRect(box, box->size());
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return ComboTextRect(combo);
    return {};
}

// For a combo this is the current entry alone; other entries count towards the scale only if they
// are given to TwipsLayout::Place as texts.
QString OwnText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

// A system font 13 pixels high gives the design's 15 twips to a pixel, one 26 pixels high gives
// 7.5.
TwipsLayout::TwipsLayout()
    : m_scale(TwipsScale::ForFontHeight(QFontMetricsF(QApplication::font()).height())) {}

void TwipsLayout::Place(QWidget* control, const TwipsRect& place, const QStringList& texts) {
    PlaceTwips(control, m_scale, place);
    m_placed.push_back(Placed{control, place, texts});
}

// Call it before Apply, which reads the scale. Repeated calls keep the finest: 1500 twips that
// must hold 120 pixels bring 15 down to 12.5.
void TwipsLayout::Hold(int twips, double pixels) {
    m_scale = m_scale.Holding(twips, pixels);
}

// Measures first, then moves. A second call starts from the scale the first one chose, so it can
// make the window larger but never smaller again.
const TwipsScale& TwipsLayout::Apply() {
    // What a control keeps around its text (frame, margins, indicator) hardly depends on its
    // size: measured at the font's own scale, it tells the room each text needs.
    TwipsScale scale = m_scale;
    for (const Placed& placed : m_placed) {
        QWidget* control = placed.control;
        if (control == nullptr)
            continue;
        PlaceTwips(control, m_scale, placed.place);
        // Style and font may be settled only when a widget is polished, normally at its first
        // show; measuring earlier could use the wrong font.
        control->ensurePolished();
        const auto* label = qobject_cast<const QLabel*>(control);
        const QRect room = TextRect(control);
        if (room.isNull() || (label != nullptr && label->wordWrap()))
            continue;
        // For a place of 1500 by 375 twips at 15, the control is 100 by 25 pixels. If its text
        // rectangle is 88 by 19, the style keeps 12 by 6. A text of 95 by 16 then needs 108 by 23,
        // so the width asks for 1500 / 108 = 13.9 twips to a pixel, while the height is content
        // with 15.
        const QSize around = control->size() - room.size();
        const QFontMetrics metrics(control->font());
        QStringList texts = placed.texts;
        texts.prepend(OwnText(control));
        for (const QString& text : texts) {
            if (text.isEmpty())
                continue;
            // One pixel more than the text: each edge of the place is rounded on its own.
            const QSize needed = metrics.size(Qt::TextShowMnemonic, text) + around + QSize(1, 1);
            scale = scale.Holding(placed.place.width, needed.width())
                        .Holding(placed.place.height, needed.height());
        }
    }
    // Set only after the loop, so that each control was measured at the same scale, whatever its
    // order.
    m_scale = scale;
    for (const Placed& placed : m_placed)
        if (placed.control != nullptr)
            PlaceTwips(placed.control, m_scale, placed.place);
    return m_scale;
}

// The parent's screen comes first, then the window's own, then the primary one; without any the
// window stays put. The frame is centred, not the contents, in the area that taskbars leave free,
// and move() takes the frame's corner.
void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->parentWidget() ? window->parentWidget()->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace quorvel
