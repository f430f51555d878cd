// The pictures a preview draws its parts with, read from beside the model within one budget of
// memory for them all.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/textures.h"

namespace quorvel {

struct TextureImages {
    std::vector<QImage> images;      // for each part, RGBA; a null image draws the part's colour
    std::size_t leftOut = 0;         // pictures found but not kept: past the budget
    std::vector<std::string> faults; // pictures beside the model that could not be read, and why
};

// Each part's picture, read once for each name, scaled down to what every OpenGL takes, as long
// as the decoded pictures fit in budget bytes together. A picture that would not fit is not
// decoded at all where its size can be told from its header. A file that is there but cannot be
// read adds to faults which and why.
TextureImages ReadTextureImages(const std::string& folder, const std::vector<std::string>& names,
                                std::uint64_t budget = kTextureBudgetBytes);

} // namespace quorvel
