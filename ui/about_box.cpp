#include "ui/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

namespace quorvel {

namespace {

constexpr int kTwipsPerPixel = 15;

// The program's identity, fixed when it is built.
QString ApplicationTitle() {
    return QStringLiteral(QUORVEL_APPLICATION_TITLE);
}
QString FileDescription() {
    return QStringLiteral(QUORVEL_FILE_DESCRIPTION);
}

QString VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(QUORVEL_VERSION_MAJOR)
        .arg(QUORVEL_VERSION_MINOR)
        .arg(QUORVEL_VERSION_PATCH);
}

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                        height / kTwipsPerPixel);
}

void CenterOnScreen(QWidget* window) {
    QScreen* screen =
        window->parentWidget() ? window->parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// The program icon drawn at the given size, sharp on high-density screens too.
QPixmap ProgramIcon(int size, qreal pixelRatio) {
    QSvgRenderer renderer(QStringLiteral(":/icons/quorvel.svg"));
    if (!renderer.isValid())
        return {};
    const int pixels = qRound(size * pixelRatio);
    QPixmap picture(pixels, pixels);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

QLabel* BlackLabel(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(4185 / kTwipsPerPixel, 2490 / kTwipsPerPixel);

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(ProgramIcon(540 / kTwipsPerPixel, devicePixelRatio()));
    Place(picIcon, 240, 240, 540, 540);

    auto* lblTitle = BlackLabel(new QLabel(this));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.75);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Place(lblTitle, 1050, 240, 2556, 480);

    auto* lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    Place(lblVersion, 1050, 780, 2556, 225);

    auto* lblDescription = BlackLabel(new QLabel(this));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(lblDescription, 1050, 1125, 2556, 690);

    // Enter presses OK as the default button; Esc rejects, which closes the box the same way.
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Place(cmdOK, 2640, 1920, 1260, 345);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(QStringLiteral("About ") + ApplicationTitle());
    lblVersion->setText(VersionText());
    lblTitle->setText(ApplicationTitle());
    lblDescription->setText(FileDescription());

    CenterOnScreen(this);
}

} // namespace quorvel
