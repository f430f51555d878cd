// Where the preview finds the picture a part's texture name points to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The file that textureName names in the model's folder: only the name after its last "/" or
// "\", so that a name in a model file never reaches outside the folder; as written or, since
// names written on Windows ignore letter case, in any case of ASCII letters. Nothing when no
// such file is there.
std::optional<std::string> TextureBeside(const std::string& modelFolder, const std::string& textureName);

// The decoded pictures of one preview share this many bytes, however many parts name them: 64
// parts naming 4096x4096 pictures would take 4 GiB.
inline constexpr std::uint64_t kTextureBudgetBytes = std::uint64_t{256} << 20;

// A budget of bytes that pictures take from in the order they come: each that fits is taken,
// one that does not is left out, and a later, smaller one may still fit.
class TextureBudget {
public:
    explicit TextureBudget(std::uint64_t bytes = kTextureBudgetBytes) : m_left(bytes) {}

    // Whether a picture of that many bytes fits in what is left; it then takes them.
    bool Take(std::uint64_t bytes) {
        if (bytes > m_left) {
            ++m_leftOut;
            return false;
        }
        m_left -= bytes;
        return true;
    }
    // Gives back what a picture took that could not be read after all.
    void GiveBack(std::uint64_t bytes) { m_left += bytes; }
    // How many pictures did not fit.
    std::size_t LeftOut() const { return m_leftOut; }

private:
    std::uint64_t m_left;
    std::size_t m_leftOut = 0;
};

} // namespace quorvel
