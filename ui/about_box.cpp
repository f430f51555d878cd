#include "ui/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#ifndef _WIN32
#include <QSvgRenderer>
#endif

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

// The program icon drawn at the given size, sharp on high-density screens too. The Windows
// build reads no SVG: there it is scaled down from a picture drawn large at build time.
QPixmap ProgramIcon(int size, qreal pixelRatio) {
    const int pixels = qRound(size * pixelRatio);
#ifdef _WIN32
    const QPixmap large(QStringLiteral(":/icons/quorvel" QUORVEL_ICON_SUFFIX));
    if (large.isNull())
        return {};
    QPixmap picture = large.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
#else
    QSvgRenderer renderer(QStringLiteral(":/icons/quorvel" QUORVEL_ICON_SUFFIX));
    if (!renderer.isValid())
        return {};
    QPixmap picture(pixels, pixels);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
#endif
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

// The title in large bold type, as large against the system font as against the design's.
constexpr double kTitlePoints = 14.5;

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    TwipsLayout layout;

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setAccessibleName(QStringLiteral("Program icon"));
    layout.Place(picIcon, {240, 240, 540, 540});

    auto* lblTitle = new QLabel(ApplicationTitle(), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(DesignFont(kTitlePoints, true));
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout.Place(lblTitle, {1050, 240, 2556, 480});

    auto* lblVersion = new QLabel(VersionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    layout.Place(lblVersion, {1050, 780, 2556, 225});

    auto* lblDescription = new QLabel(FileDescription(), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout.Place(lblDescription, {1050, 1125, 2556, 690});

    // Enter presses OK as the default button; Esc rejects, which closes the box the same way.
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    layout.Place(cmdOK, {2640, 1920, 1260, 345});
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(QStringLiteral("About ") + ApplicationTitle());
    m_twips = layout.Apply();
    setFixedSize(m_twips.Px(4185), m_twips.Px(2490));
    picIcon->setPixmap(ProgramIcon(picIcon->width(), devicePixelRatio()));

    CenterOnScreen(this);
}

} // namespace quorvel
