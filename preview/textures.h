// Where the preview finds the picture a part's texture name points to.
#pragma once

#include <optional>
#include <string>

namespace quorvel {

// The file that textureName names in the model's folder: only the name after its last "/" or
// "\", so that a name in a model file never reaches outside the folder; as written or, since
// names written on Windows ignore letter case, in any case of ASCII letters. Nothing when no
// such file is there.
std::optional<std::string> TextureBeside(const std::string& modelFolder, const std::string& textureName);

} // namespace quorvel
