// Pictures drawn through an offscreen context: where the model lands, its colours and
// textures, its frames, the wireframe, the view's angles and the sizes refused.
#include <gtest/gtest.h>

#include <cmath>

#include "model/read_file.h"
#include "preview/part_colours.h"
#include "render/render_model.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

SmfModel BoxWalk() {
    ReadResult read = ReadModelFile(test::DataPath("box_walk.smf"));
    EXPECT_TRUE(read.ok()) << read.fault;
    return std::move(read.model);
}

// The renderer through the context this executable was built for: EGL or OSMesa, in test
// programs of their own, since OSMesa keeps memory for the life of the process.
class Pictures : public testing::TestWithParam<ContextSource> {
protected:
    void SetUp() override {
        std::string fault;
        m_painter = ModelPainter::Create(GetParam(), fault);
#ifdef _WIN32
        if (m_painter == nullptr)
            GTEST_SKIP() << fault;
#endif
        ASSERT_NE(m_painter, nullptr) << fault;
        m_model = BoxWalk();
        m_renderable = MakeRenderable(m_model, test::DataPath("box_walk.smf"), 0);
        ASSERT_TRUE(m_painter->SetModel(m_renderable, fault)) << fault;
    }

    RgbaImage Paint(PictureRequest request) {
        std::string fault;
        std::optional<RgbaImage> image = m_painter->Paint(m_model, m_renderable, request, fault);
        EXPECT_TRUE(image.has_value()) << fault;
        return image ? std::move(*image) : RgbaImage{};
    }

    std::unique_ptr<ModelPainter> m_painter;
    SmfModel m_model;
    RenderableModel m_renderable;
};

PictureRequest Small(std::optional<std::size_t> part = std::nullopt) {
    PictureRequest request;
    request.width = 96;
    request.height = 64;
    request.part = part;
    return request;
}

std::size_t Covered(const RgbaImage& image) {
    std::size_t covered = 0;
    for (std::size_t at = 3; at < image.pixels.size(); at += 4)
        covered += image.pixels[at] > 0 ? 1U : 0U;
    return covered;
}

// The middle of the covered pixels, across.
double MiddleAcross(const RgbaImage& image) {
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y)[3] == 255) {
                sum += x;
                ++count;
            }
    return count == 0 ? -1 : sum / static_cast<double>(count);
}

TEST_P(Pictures, ShowTheModelInTheMiddleOnATransparentBackground) {
    const RgbaImage image = Paint(Small());
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 64);
    EXPECT_EQ(image.At(48, 32)[3], 255);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{95, 0}, std::pair{0, 63}, std::pair{95, 63}})
        EXPECT_EQ(image.At(x, y)[3], 0) << x << "," << y;
    EXPECT_GT(Covered(image), 96U * 64U / 8U);
}

TEST_P(Pictures, DrawAPartInItsOwnColour) {
    // The box names a texture that is not there: its colour, shaded, so in the same proportions.
    const RgbaImage image = Paint(Small(0));
    const Rgb colour = PartColour(0);
    std::size_t opaque = 0;
    for (std::size_t at = 0; at < image.pixels.size(); at += 4) {
        if (image.pixels[at + 3] != 255)
            continue;
        ++opaque;
        const double r = image.pixels[at];
        EXPECT_NEAR(image.pixels[at + 1] / r, colour.g / colour.r, 0.03) << "pixel " << at / 4;
        EXPECT_NEAR(image.pixels[at + 2] / r, colour.b / colour.r, 0.03) << "pixel " << at / 4;
    }
    EXPECT_GT(opaque, 500U);
}

TEST_P(Pictures, DrawATextureReadBesideTheModel) {
    // The lid wears a red and white checker: both show, and neither is the lid's own colour.
    std::size_t red = 0;
    std::size_t light = 0;
    PictureRequest request = Small(1);
    request.width = 300; // large enough for the checker's squares to stand apart
    request.height = 200;
    const RgbaImage image = Paint(request);
    for (std::size_t at = 0; at < image.pixels.size(); at += 4) {
        const std::uint8_t* p = image.pixels.data() + at;
        if (p[3] != 255)
            continue;
        red += p[0] > 2 * p[1] && p[0] > 2 * p[2] ? 1 : 0;
        light += p[1] > 150 && std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 20 ? 1 : 0;
    }
    EXPECT_GT(red, 100U);
    EXPECT_GT(light, 100U);
}

TEST_P(Pictures, ShowTheFrameAskedFor) {
    // The lid moves to the right in the second frame.
    PictureRequest request = Small(1);
    const double first = MiddleAcross(Paint(request));
    request.frame = 1;
    const double second = MiddleAcross(Paint(request));
    EXPECT_GT(second, first + 10) << first << " then " << second;
}

TEST_P(Pictures, WireframeDrawsTheEdgesAlone) {
    PictureRequest request = Small();
    request.width = 300; // edges keep their width in pixels, faces grow with the picture
    request.height = 200;
    const std::size_t shaded = Covered(Paint(request));
    request.wireframe = true;
    const std::size_t edges = Covered(Paint(request));
    EXPECT_GT(edges, 50U);
    EXPECT_LT(edges * 2, shaded);
}

TEST_P(Pictures, TurnToTheAnglesAsked) {
    // In frame 2 the lid has moved to +x, beyond the box. The view aims at the middle of both,
    // so from the front (+z) most of what shows lies left of the middle, from behind as far
    // right, and from the right side (+x) the model is as wide on both sides.
    PictureRequest request = Small();
    request.frame = 1;
    request.pitch = 0;
    const auto middle = [&](float yaw) {
        request.yaw = yaw;
        return MiddleAcross(Paint(request));
    };
    const double front = middle(0);
    const double back = middle(180);
    EXPECT_LT(front, 47.5 - 3);
    EXPECT_NEAR(front + back, 95, 2);
    EXPECT_NEAR(middle(90), 47.5, 2);
}

TEST_P(Pictures, RefuseSizesTheContextCannotDraw) {
    std::string fault;
    PictureRequest request = Small();
    request.width = m_painter->MostPixels() + 1;
    EXPECT_FALSE(m_painter->Paint(m_model, m_renderable, request, fault).has_value());
    EXPECT_NE(fault.find("pixels across"), std::string::npos) << fault;
}

INSTANTIATE_TEST_SUITE_P(Contexts, Pictures, testing::Values(QUORVEL_TEST_CONTEXT),
                         [](const testing::TestParamInfo<ContextSource>& source) {
                             return source.param == ContextSource::Egl ? "Egl" : "OsMesa";
                         });

} // namespace
} // namespace quorvel
