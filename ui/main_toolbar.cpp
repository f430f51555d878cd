// The toolbar of frmProj: five mode buttons, styled by the View menu.
#include <QFontMetrics>
#include <QIcon>
#include <QProxyStyle>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "ui/main_window.h"

namespace quorvel {

namespace {

struct ModeButton {
    const char* caption;
    const char* key;
    const char* icon;
};
constexpr std::array<ModeButton, kModes> kModeButtons{{
    {"Format", "format", ":/icons/format.svg"},
    {"Ani-rip", "rip", ":/icons/rip.svg"},
    {"Ani-mate", "mate", ":/icons/mate.svg"},
    {"Part-strip", "strip", ":/icons/strip.svg"},
    {"Part-mate", "merge", ":/icons/merge.svg"},
}};

constexpr int kImageSize = 48;

// The platform's toolbar frame and margins would push buttons of 48-pixel images with their
// captions below the panel top of the twips table, and five such buttons out of the window's
// width. The buttons keep their own look; only the space around them goes.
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

void FrmProj::BuildToolbar() {
    m_toolbar = new QToolBar(m_client);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbarStyle = std::make_unique<CompactToolbarStyle>();
    m_toolbar->setStyle(m_toolbarStyle.get());
    m_toolbar->setIconSize(QSize(kImageSize, kImageSize));
    for (int i = 0; i < kModes; ++i) {
        const ModeButton& button = kModeButtons[static_cast<std::size_t>(i)];
        auto* action = new QAction(QString::fromLatin1(button.caption), m_toolbar);
        action->setObjectName(QStringLiteral("Toolbar_%1").arg(i + 1));
        action->setData(QString::fromLatin1(button.key));
        action->setToolTip(QString::fromLatin1(button.caption));
        action->setCheckable(true);
        m_toolbar->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { ModeSwitch(i); });
        m_buttons[static_cast<std::size_t>(i)] = action;
    }
    FitToolbarButtons();
}

void FrmProj::FitToolbarButtons() {
    // Five buttons of one width across the window, with image and caption no taller than the
    // panel top of "Icons & Text". A caption that does not fit at the platform's font is set
    // narrower (condensed), and only if that is not enough, smaller.
    const int buttonWidth = ClientWidthPx() / kModes;
    const int textRoom = buttonWidth - 6;
    const int heightRoom = Px(kStyleLayouts[2].panelTop);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setIcon(QIcon(QString::fromLatin1(kModeButtons[i].icon)));
        if (QWidget* button = m_toolbar->widgetForAction(m_buttons[i]))
            button->setFixedWidth(buttonWidth);
    }
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QWidget* probe = m_toolbar->widgetForAction(m_buttons[3]);

    QFont font = m_toolbar->font();
    auto fits = [&] {
        m_toolbar->setFont(font);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const ModeButton& button : kModeButtons)
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(button.caption)));
        return widest <= textRoom && (probe == nullptr || probe->sizeHint().height() <= heightRoom);
    };
    if (!fits()) {
        font.setStretch(QFont::Condensed);
        while (!fits() && font.pointSizeF() > 6.0)
            font.setPointSizeF(font.pointSizeF() - 0.25);
    }
}

void FrmProj::ApplyToolbarStyle(int style) {
    for (int i = 0; i < kToolbarStyles; ++i)
        m_menuToolbar[static_cast<std::size_t>(i)]->setChecked(i == style);

    const auto buttonStyle = style == 0   ? Qt::ToolButtonIconOnly
                             : style == 1 ? Qt::ToolButtonTextOnly
                                          : Qt::ToolButtonTextUnderIcon;
    if (style != 3) {
        for (int i = 0; i < kModes; ++i) {
            const ModeButton& button = kModeButtons[static_cast<std::size_t>(i)];
            QAction* action = m_buttons[static_cast<std::size_t>(i)];
            action->setText(style == 0 ? QString() : QString::fromLatin1(button.caption));
            action->setIcon(style == 1 ? QIcon() : QIcon(QString::fromLatin1(button.icon)));
        }
        m_toolbar->setToolButtonStyle(buttonStyle);
        // The buttons keep the height of the image list in every style that shows them, so
        // the toolbar reaches down to the panel's top.
        std::vector<QWidget*> buttons;
        for (QAction* action : m_buttons)
            if (QWidget* button = m_toolbar->widgetForAction(action))
                buttons.push_back(button);
        for (QWidget* button : buttons) {
            button->setMinimumHeight(0);
            button->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        // Pressed or not, a button fills the toolbar's height, as with an image list bound.
        const int top = Px(kStyleLayouts[static_cast<std::size_t>(style)].panelTop);
        const int height = std::max(top, m_toolbar->sizeHint().height());
        for (QWidget* button : buttons)
            button->setFixedHeight(height);
        m_toolbar->setGeometry(0, 0, ClientWidthPx(), height);
        m_toolbar->show();
    } else {
        m_toolbar->hide();
    }

    m_state.gToolbarStyle = static_cast<std::int16_t>(style);
    ModeSwitch(m_state.gMode);
}

} // namespace quorvel
