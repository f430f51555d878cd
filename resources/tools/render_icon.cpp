// Renders an SVG icon into a square PNG of the given size, for the icon theme's fixed-size
// folders: some desktops still look up an application icon by pixel size only.
//   quorvel_render_icon IN.svg OUT.png SIZE
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool sized = false;
    const int size = args.size() == 4 ? args[3].toInt(&sized) : 0;
    if (!sized || size < 1 || size > 4096) {
        std::fputs("usage: quorvel_render_icon IN.svg OUT.png SIZE\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "quorvel_render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        svg.render(&painter);
    }
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "quorvel_render_icon: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
