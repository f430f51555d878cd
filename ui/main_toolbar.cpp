// The toolbar of frmProj: five mode buttons, styled by the View menu.
#include <QFontMetrics>
#include <QIcon>
#include <QProxyStyle>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "ui/main_window.h"

namespace quorvel {

namespace {

// The buttons' captions are the mode names.
struct ModeButton {
    const char* key;
    const char* icon;
};
constexpr std::array<ModeButton, kModes> kModeButtons{{
    {"format", ":/icons/format" QUORVEL_ICON_SUFFIX},
    {"rip", ":/icons/rip" QUORVEL_ICON_SUFFIX},
    {"mate", ":/icons/mate" QUORVEL_ICON_SUFFIX},
    {"strip", ":/icons/strip" QUORVEL_ICON_SUFFIX},
    {"merge", ":/icons/merge" QUORVEL_ICON_SUFFIX},
}};

QString Caption(int mode) {
    return QString::fromLatin1(kModeNames[static_cast<std::size_t>(mode)]);
}

// The size of the images at the design's scale, to measure a button with.
constexpr int kImageSize = 48;

// The platform's toolbar frame and margins would push the buttons below the panel top of the
// twips table, and five of them out of the window's width. The buttons keep their own look;
// only the space around them goes.
class CompactToolbarStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ToolBarFrameWidth:
        case PM_ToolBarItemMargin:
        case PM_ToolBarItemSpacing:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

void MainWindow::BuildToolbar(TwipsLayout& layout) {
    m_toolbar = new QToolBar(m_client);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbarStyle = std::make_unique<CompactToolbarStyle>();
    m_toolbar->setStyle(m_toolbarStyle.get());
    for (int i = 0; i < kModes; ++i) {
        const ModeButton& button = kModeButtons[static_cast<std::size_t>(i)];
        auto* action = new QAction(Caption(i), m_toolbar);
        action->setObjectName(QStringLiteral("Toolbar_%1").arg(i + 1));
        action->setData(QString::fromLatin1(button.key));
        action->setToolTip(Caption(i));
        action->setIcon(QIcon(QString::fromLatin1(button.icon)));
        action->setCheckable(true);
        m_toolbar->addAction(action);
        // The button's state, not a click, is what tells: an assistive tool may toggle it.
        connect(action, &QAction::toggled, this, [this, i](bool pressed) { ButtonToggled(i, pressed); });
        m_buttons[static_cast<std::size_t>(i)] = action;
        // A button of the Icons style has no caption, but a screen reader still names it.
        if (QWidget* widget = m_toolbar->widgetForAction(action))
            widget->setAccessibleName(Caption(i));
    }
    m_toolbar->setAccessibleName(QStringLiteral("Modes"));

    // The buttons are sized here rather than placed, so the room their captions need at the
    // system font is held for them: a caption across a fifth of the window, and under the
    // image in the panel top of each style that shows captions.
    auto* probe = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(m_buttons[0]));
    if (probe == nullptr)
        return;
    probe->ensurePolished();
    const QFontMetrics metrics(probe->font());
    int widest = 0;
    for (int i = 0; i < kModes; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(Caption(i)));
    probe->setIconSize(QSize(kImageSize, kImageSize));
    struct Room {
        Qt::ToolButtonStyle look;
        int panelTop; // twips
        bool image;
        bool caption;
    };
    for (const Room& room : {Room{Qt::ToolButtonIconOnly, kStyleLayouts[0].panelTop, true, false},
                             Room{Qt::ToolButtonTextOnly, kStyleLayouts[1].panelTop, false, true},
                             Room{Qt::ToolButtonTextUnderIcon, kStyleLayouts[2].panelTop, true, true}}) {
        probe->setToolButtonStyle(room.look);
        // What the button keeps around its caption: frame and, under an image, the gap.
        QSize around = probe->size() - TextRect(probe).size();
        if (room.look == Qt::ToolButtonTextUnderIcon)
            around.rheight() -= kImageSize;
        const int captionHeight = room.caption ? metrics.height() : 0;
        layout.Hold(room.panelTop - (room.image ? kToolbarImage : 0), captionHeight + around.height() + 1);
        if (room.caption)
            layout.Hold(kToolbarButtonWidth, widest + around.width() + 1);
    }
}

void MainWindow::ButtonToggled(int index, bool pressed) {
    if (m_switching)
        return; // the switch sets the buttons itself
    // A button pressed switches to its mode. Let go, it was the current mode's: the switch to
    // the same mode presses it again, as a click on the pressed button always has.
    if (pressed || index == m_state.gMode)
        ModeSwitch(index);
}

void MainWindow::SizeToolbarButtons(int height) {
    // Five buttons of one width across the window, each edge rounded on its own.
    m_toolbar->setIconSize(QSize(m_twips.Px(kToolbarImage), m_twips.Px(kToolbarImage)));
    for (int i = 0; i < kModes; ++i) {
        QWidget* button = m_toolbar->widgetForAction(m_buttons[static_cast<std::size_t>(i)]);
        if (button == nullptr)
            continue;
        const PixelRect place = m_twips.Place({kToolbarButtonWidth * i, 0, kToolbarButtonWidth, 0});
        button->setFixedSize(place.width, height);
    }
}

void MainWindow::ApplyToolbarStyle(int style) {
    for (int i = 0; i < kToolbarStyles; ++i)
        m_menuToolbar[static_cast<std::size_t>(i)]->setChecked(i == style);

    const auto buttonStyle = style == 0   ? Qt::ToolButtonIconOnly
                             : style == 1 ? Qt::ToolButtonTextOnly
                                          : Qt::ToolButtonTextUnderIcon;
    if (style != 3) {
        for (int i = 0; i < kModes; ++i) {
            const ModeButton& button = kModeButtons[static_cast<std::size_t>(i)];
            QAction* action = m_buttons[static_cast<std::size_t>(i)];
            action->setText(style == 0 ? QString() : Caption(i));
            action->setIcon(style == 1 ? QIcon() : QIcon(QString::fromLatin1(button.icon)));
        }
        m_toolbar->setToolButtonStyle(buttonStyle);
        // Pressed or not, a button fills the toolbar down to the panel's top, as with an image
        // list bound.
        const int height = m_twips.Px(kStyleLayouts[static_cast<std::size_t>(style)].panelTop);
        SizeToolbarButtons(height);
        m_toolbar->setGeometry(0, 0, m_twips.Px(kClientWidth), height);
        m_toolbar->show();
    } else {
        m_toolbar->hide();
    }

    m_state.gToolbarStyle = static_cast<std::int16_t>(style);
    ModeSwitch(m_state.gMode);
}

} // namespace quorvel
