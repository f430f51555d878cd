/*
 * Walks a window's tree of widgets and reports what does not fit through GoogleTest's EXPECT
 * macros, which let the walk go on, so one run shows all the faults it finds. CheckContainer takes
 * the shown children of one container, compares their places with its inner area and with each
 * other, checks their texts, and goes on into the children that are containers themselves. Rooms
 * for titles and contents come from the style, so the outcome depends on the style and font in
 * force.
 */
#include "tests/support/fit_check.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/qt_twips.h"

namespace quorvel::test {

namespace {

// Climbs from the widget to its window and puts each name in front of the path, with the class
// name where no object name is set. A button "ok" in an unnamed QFrame of the window "main" gives
// "main/QFrame/ok".
std::string PathOf(const QWidget* widget) {
    std::string path;
    for (const QWidget* at = widget; at != nullptr; at = at->isWindow() ? nullptr : at->parentWidget()) {
        const std::string name = at->objectName().isEmpty() ? std::string(at->metaObject()->className())
                                                            : at->objectName().toStdString();
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

std::string Describe(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

// The size a single line of text takes in a font, "&" marking an access key as controls show it.
QSize LineSize(const QFontMetrics& metrics, const QString& text) {
    // The "&" takes no width: "&Open" is as wide as "Open". The height is the font's full line, so
    // it is the same for "a" and "g".
    return {metrics.size(Qt::TextShowMnemonic, text).width(), metrics.height()};
}

// Width and height are tested apart, so a text that is too big both ways gives two failures. A
// text exactly as big as its room fits.
void ExpectRoom(const QWidget* control, const QString& text, const QRect& room, const QSize& needed) {
    EXPECT_LE(needed.width(), room.width())
        << PathOf(control) << ": \"" << text.toStdString() << "\" needs " << needed.width()
        << " pixels across, the control has " << room.width();
    EXPECT_LE(needed.height(), room.height())
        << PathOf(control) << ": \"" << text.toStdString() << "\" needs " << needed.height()
        << " pixels down, the control has " << room.height();
}

// A control's own text against the place its style draws it in.
void CheckOwnText(const QWidget* control) {
    const QString text = OwnText(control);
    if (text.isEmpty())
        return;
    const QRect room = TextRect(control);
    const QFontMetrics metrics = control->fontMetrics();
    const auto* label = qobject_cast<const QLabel*>(control);
    // A wrapped label is laid out in the width of its room, so too much text shows as too great a
    // height. The width goes over when a single word is wider than the room.
    if (label != nullptr && label->wordWrap()) {
        const QRect needed =
            metrics.boundingRect(room, static_cast<int>(label->alignment()) | Qt::TextWordWrap, text);
        ExpectRoom(control, text, room, needed.size());
    } else {
        ExpectRoom(control, text, room, LineSize(metrics, text));
    }
}

void CheckGroupTitle(const QGroupBox* box) {
    if (box->title().isEmpty())
        return;
    // The box's own initStyleOption is protected, so the option is filled by hand. The text,
    // alignment and flatness must match the box, or the style would place the title elsewhere than
    // where it is drawn.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    EXPECT_TRUE(box->rect().contains(title)) << PathOf(box) << ": its title runs past the frame";
    // The style sizes the title's place to the ink of its letters, and so is it measured.
    ExpectRoom(box, box->title(), title, box->fontMetrics().boundingRect(box->title()).size());
}

// A toolbar button's picture in the room its style leaves it: over the caption, or alone.
void CheckToolButtonImage(const QToolButton* button) {
    if (button->icon().isNull() || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
        return;
    QStyleOptionToolButton option;
    option.initFrom(button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    QRect room = button->rect().adjusted(frame, frame, -frame, -frame);
    // With a caption below, the picture's room ends where the caption's place begins; otherwise it
    // is the whole button inside its frame.
    if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !button->text().isEmpty())
        room.setBottom(TextRect(button).top());
    EXPECT_LE(button->iconSize().width(), room.width()) << PathOf(button) << ": no room for its picture";
    EXPECT_LE(button->iconSize().height(), room.height()) << PathOf(button) << ": no room for its picture";
}

void CheckRows(const QListView* view) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return;
    const QRect visible = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, view->modelColumn(), view->rootIndex());
        // visualRect is in the viewport's coordinates, as is visible. The left and right edges
        // alone are compared, since rows above or below can be reached by scrolling.
        const QRect rect = view->visualRect(index);
        EXPECT_TRUE(rect.left() >= visible.left() && rect.right() <= visible.right())
            << PathOf(view) << ": row " << row << " \"" << index.data().toString().toStdString()
            << "\" runs past the list's edge (" << Describe(rect) << " in " << Describe(visible) << ")";
    }
}

// Group boxes and lists come first because their texts need checks of their own. The tool button's
// test stands outside the chain, so such a button can have both its caption and its picture
// checked.
void CheckText(const QWidget* control) {
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        CheckGroupTitle(group);
    else if (const auto* list = qobject_cast<const QListView*>(control))
        CheckRows(list);
    else if (!TextRect(control).isNull())
        CheckOwnText(control);
    if (const auto* tool = qobject_cast<const QToolButton*>(control))
        CheckToolButtonImage(tool);
}

// Controls that draw their insides themselves: what lies in them is theirs, not ours.
bool IsControl(const QWidget* widget) {
    // Labels and scroll areas are QFrames too, so this test is what keeps Footprint and
    // CheckContainer from treating them as plain containers. A QGroupBox is not in the list, and
    // so its children are checked.
    return qobject_cast<const QLabel*>(widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QProgressBar*>(widget) != nullptr ||
           qobject_cast<const QMenuBar*>(widget) != nullptr;
}

// The part of a container that its controls may use: inside a frame's lines, under a group's
// title.
QRect InnerArea(const QWidget* container) {
    if (const auto* group = qobject_cast<const QGroupBox*>(container)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.features = group->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                              group);
    }
    // A window that is itself a frame is measured by its whole rectangle below.
    if (const auto* frame = qobject_cast<const QFrame*>(container);
        frame != nullptr && !container->isWindow())
        return frame->contentsRect();
    return container->rect();
}

// Where a control shows on its container. A borderless frame draws nothing of its own, only
// its controls.
QRect Footprint(const QWidget* widget) {
    // childrenRect is in the frame's own coordinates, and the shift by pos() brings it into the
    // container's. A frame at 10,20 whose controls fill 5,5 40x12 has the footprint 15,25 40x12.
    // With no shown children the result is empty, which neither leaves the container nor overlaps
    // a sibling.
    const auto* frame = qobject_cast<const QFrame*>(widget);
    if (frame != nullptr && !IsControl(widget) && frame->frameShape() == QFrame::NoFrame &&
        !frame->autoFillBackground())
        return frame->childrenRect().translated(frame->pos());
    return widget->geometry();
}

std::vector<const QWidget*> ShownChildren(const QWidget* container) {
    std::vector<const QWidget*> children;
    for (const QObject* child : container->children()) {
        // isVisibleTo asks whether the child would show if the container did, so hidden controls
        // drop out even while the window is not on screen.
        const auto* widget = qobject_cast<const QWidget*>(child);
        // Qt's own helpers inside a control ("qt_..."), when shown, belong to the control.
        if (widget == nullptr || widget->isWindow() || !widget->isVisibleTo(container) ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        children.push_back(widget);
    }
    return children;
}

// The children's geometry and the inner area are both in the container's coordinates, so they
// compare directly.
void CheckContainer(const QWidget* container) {
    const std::vector<const QWidget*> children = ShownChildren(container);
    const QRect area = InnerArea(container);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        const QRect footprint = Footprint(child);
        if (!footprint.isEmpty()) {
            EXPECT_TRUE(area.contains(footprint))
                << PathOf(child) << " at " << Describe(footprint) << " leaves " << PathOf(container)
                << "'s room " << Describe(area);
        }
        // Looking back at earlier children alone meets each pair once: the third child is compared
        // with the first and the second.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(footprint.intersects(Footprint(children[j])))
                << PathOf(child) << " at " << Describe(footprint) << " overlaps " << PathOf(children[j])
                << " at " << Describe(Footprint(children[j]));
        CheckText(child);
        if (const auto* bar = qobject_cast<const QMenuBar*>(child)) {
            // ShownChildren leaves out names with "qt_", so the overflow button has to be looked
            // up by name. isVisible, unlike isVisibleTo, is true only when the window itself is
            // shown.
            const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
            EXPECT_FALSE(more != nullptr && more->isVisible())
                << PathOf(bar) << ": menus went to its overflow";
        } else if (const auto* toolbar = qobject_cast<const QToolBar*>(child)) {
            const auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_FALSE(more != nullptr && more->isVisible())
                << PathOf(toolbar) << ": buttons went to its overflow";
            CheckContainer(toolbar);
        } else if (!IsControl(child)) {
            CheckContainer(child);
        }
    }
}

} // namespace

void ExpectFits(const QWidget* window) {
    // A null window ends the check here, since ASSERT returns from the function.
    ASSERT_NE(window, nullptr);
    // Polishing lets the style settle the fonts and sizes of the window and its children before
    // anything is measured.
    const_cast<QWidget*>(window)->ensurePolished();
    CheckContainer(window);
}

} // namespace quorvel::test
