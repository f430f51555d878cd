#include "ui/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

#include "platform/qt_twips.h"

namespace quorvel {

namespace {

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
    setFixedSize(Px(4185), Px(2490));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(ProgramIcon(Px(540), devicePixelRatio()));
    PlaceTwips(picIcon, 240, 240, 540, 540);

    auto* lblTitle = BlackLabel(new QLabel(this));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.75);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PlaceTwips(lblTitle, 1050, 240, 2556, 480);

    auto* lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    PlaceTwips(lblVersion, 1050, 780, 2556, 225);

    auto* lblDescription = BlackLabel(new QLabel(this));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(lblDescription, 1050, 1125, 2556, 690);

    // Enter presses OK as the default button; Esc rejects, which closes the box the same way.
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 2640, 1920, 1260, 345);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(QStringLiteral("About ") + ApplicationTitle());
    lblVersion->setText(VersionText());
    lblTitle->setText(ApplicationTitle());
    lblDescription->setText(FileDescription());

    CenterOnScreen(this);
}

} // namespace quorvel
