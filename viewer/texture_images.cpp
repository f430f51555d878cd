/*
 * Turns a list of texture names into pictures of the same length and order, with a null picture
 * wherever none can be used. A new name is looked up, decoded, shrunk and converted under one
 * shared budget; a name met before reuses its earlier result. The budget is charged for the size
 * after shrinking, not the size in the file.
 */
#include "viewer/texture_images.h"

#include <QImageReader>
#include <algorithm>
#include <map>

#include "preview/preview_texts.h"

namespace quorvel {

namespace {

// Textures larger than this are scaled down: every OpenGL 3.3 takes them, and a preview
// needs no more.
constexpr int kLargestTexture = 4096;

// Keeps the proportions: 8192 x 2048 becomes 4096 x 1024.
QSize Shown(QSize size) {
    if (std::max(size.width(), size.height()) > kLargestTexture)
        return size.scaled(kLargestTexture, kLargestTexture, Qt::KeepAspectRatio);
    return size;
}

// Four bytes a pixel, multiplied in 64 bits so that large sizes don't overflow int; a negative
// side counts as 0.
std::uint64_t DecodedBytes(QSize size) {
    return std::uint64_t{4} * static_cast<std::uint64_t>(std::max(size.width(), 0)) *
           static_cast<std::uint64_t>(std::max(size.height(), 0));
}

} // namespace

TextureImages ReadTextureImages(const std::string& folder, const std::vector<std::string>& names,
                                std::uint64_t budget) {
    TextureBudget left(budget);
    // Holds null results too, so a repeated name neither tries its file again nor adds a second
    // fault.
    std::map<std::string, QImage> read;
    TextureImages textures;
    textures.images.reserve(names.size());
    for (const std::string& name : names) {
        const auto known = read.find(name);
        if (known != read.end()) {
            // QImage shares its pixels between copies, so the repeat is not charged again.
            textures.images.push_back(known->second);
            continue;
        }
        QImage image;
        if (const std::optional<std::string> file = TextureBeside(folder, name)) {
            QImageReader reader(QString::fromStdString(*file));
            // The header tells most pictures' size: one past the budget is never decoded.
            const QSize told = reader.size();
            if (told.isValid() && !left.Take(DecodedBytes(Shown(told)))) {
                read.emplace(name, image);
                textures.images.push_back(image);
                continue;
            }
            image = reader.read();
            if (image.isNull())
                textures.faults.push_back(TextureFaultText(name, reader.errorString().toStdString()));
            if (!image.isNull() && std::max(image.width(), image.height()) > kLargestTexture)
                image = image.scaled(kLargestTexture, kLargestTexture, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
            if (!image.isNull())
                image = image.convertToFormat(QImage::Format_RGBA8888);
            // A size told by the header was charged before decoding, so a failed read returns the
            // same amount; an untold size can only be charged now.
            if (told.isValid() && image.isNull())
                left.GiveBack(DecodedBytes(Shown(told)));
            else if (!told.isValid() && !image.isNull() && !left.Take(DecodedBytes(image.size())))
                image = QImage();
        }
        read.emplace(name, image);
        textures.images.push_back(image);
    }
    textures.leftOut = left.LeftOut();
    return textures;
}

} // namespace quorvel
