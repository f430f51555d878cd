// Renders an SVG icon into square pictures, on the build machine: a PNG of one size, for the
// icon theme's fixed-size folders (some desktops still look up an application icon by pixel
// size only) and for the Windows build, whose Qt has no SVG support; or a Windows .ico file
// holding one PNG picture per size, for the programs' icon resource.
//   quorvel_render_icon IN.svg OUT.png SIZE
//   quorvel_render_icon IN.svg OUT.ico SIZE...
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

QImage Render(QSvgRenderer& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter);
    painter.end();
    return image;
}

void PutLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out.append(static_cast<char>((value >> (8 * k)) & 0xFFU));
}

// An icon directory of PNG pictures, which Windows reads at every size since Vista.
QByteArray IcoFile(QSvgRenderer& svg, const std::vector<int>& sizes) {
    std::vector<QByteArray> pictures;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Render(svg, size).save(&buffer, "PNG");
        pictures.push_back(png);
    }
    QByteArray out;
    PutLittleEndian(out, 0, 2); // reserved
    PutLittleEndian(out, 1, 2); // an icon, not a cursor
    PutLittleEndian(out, static_cast<std::uint32_t>(sizes.size()), 2);
    auto offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const auto side = static_cast<std::uint32_t>(sizes[k] >= 256 ? 0 : sizes[k]); // 0 says 256
        PutLittleEndian(out, side, 1);
        PutLittleEndian(out, side, 1);
        PutLittleEndian(out, 0, 1);  // no palette
        PutLittleEndian(out, 0, 1);  // reserved
        PutLittleEndian(out, 1, 2);  // colour planes
        PutLittleEndian(out, 32, 2); // bits per pixel
        const auto bytes = static_cast<std::uint32_t>(pictures[k].size());
        PutLittleEndian(out, bytes, 4);
        PutLittleEndian(out, offset, 4);
        offset += bytes;
    }
    for (const QByteArray& png : pictures)
        out.append(png);
    return out;
}

int Usage() {
    std::fputs("usage: quorvel_render_icon IN.svg OUT.png SIZE\n"
               "       quorvel_render_icon IN.svg OUT.ico SIZE...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool ico = args.size() >= 3 && args[2].endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive);
    if (args.size() < 4 || (!ico && args.size() != 4))
        return Usage();
    std::vector<int> sizes;
    for (qsizetype k = 3; k < args.size(); ++k) {
        bool sized = false;
        const int size = args[k].toInt(&sized);
        // An .ico entry says its size in one byte, where 0 stands for 256.
        if (!sized || size < 1 || size > (ico ? 256 : 4096))
            return Usage();
        sizes.push_back(size);
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "quorvel_render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    bool written = false;
    if (ico) {
        QFile file(args[2]);
        const QByteArray bytes = IcoFile(svg, sizes);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    } else {
        written = Render(svg, sizes.front()).save(args[2], "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "quorvel_render_icon: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
