// The toolbar of frmProj: five mode buttons, styled by the View menu.
#include <QFontMetrics>
#include <QIcon>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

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

} // namespace

void FrmProj::BuildToolbar() {
    m_toolbar = new QToolBar(m_client);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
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
    // Five buttons of one width across the window, as wide as the window allows. A caption
    // that does not fit at the platform's font gets a smaller font rather than being cut.
    const QStyle* style = m_toolbar->style();
    const int frame = style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, m_toolbar) +
                      style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_toolbar);
    const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, m_toolbar);
    const int buttonWidth = (ClientWidthPx() - 2 * frame - (kModes - 1) * spacing) / kModes;
    const int textRoom = buttonWidth - 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, m_toolbar) / 2 + 2);

    QFont font = m_toolbar->font();
    auto widest = [&font] {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const ModeButton& button : kModeButtons)
            width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(button.caption)));
        return width;
    };
    while (widest() > textRoom && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    m_toolbar->setFont(font);

    for (QAction* action : m_buttons)
        if (QWidget* button = m_toolbar->widgetForAction(action))
            button->setFixedWidth(buttonWidth);
}

void FrmProj::ApplyToolbarStyle(int style) {
    for (int i = 0; i < kToolbarStyles; ++i)
        m_menuToolbar[static_cast<std::size_t>(i)]->setChecked(i == style);

    const auto buttonStyle = style == 0 ? Qt::ToolButtonIconOnly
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
        const int top = Px(kStyleLayouts[static_cast<std::size_t>(style)].panelTop);
        m_toolbar->setGeometry(0, 0, ClientWidthPx(), std::max(top, m_toolbar->sizeHint().height()));
        m_toolbar->show();
    } else {
        m_toolbar->hide();
    }

    m_state.gToolbarStyle = static_cast<std::int16_t>(style);
    ModeSwitch(m_state.gMode);
}

} // namespace quorvel
