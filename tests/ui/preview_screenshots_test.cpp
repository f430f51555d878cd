// Pictures of the Preview window for a reviewer and for the help: an animated model at two
// frames, a model of several parts in Part-strip and Part-mate, the wireframe, a list that
// cannot be joined and the empty window, at the system fonts 9, 11 and 14 points and with a
// dark palette. Written to QUORVEL_SCREENSHOT_DIR.
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QSlider>
#include <cmath>
#include <numbers>

#include "tests/support/desktop_look.h"
#include "tests/ui/preview_fixture.h"

namespace quorvel::test {
namespace {

// A box of the given size around centre, six faces of two triangles, normals outwards.
Part Box(const std::string& name, Vec3 centre, Vec3 size, const std::string& texture = "") {
    Part part{name, texture, {{}}, {}};
    std::vector<SmfVertex>& vertices = part.frames.front();
    const Vec3 h = size * 0.5F;
    // Each side: its normal and two directions along it.
    const std::array<std::array<Vec3, 3>, 6> sides{{{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}},
                                                    {Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}},
                                                    {Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}},
                                                    {Vec3{0, -1, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}},
                                                    {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 1, 0}},
                                                    {Vec3{0, 0, -1}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}}};
    const auto scale = [&](Vec3 v) { return Vec3{v.x * h.x, v.y * h.y, v.z * h.z}; };
    for (const auto& [n, a, b] : sides) {
        const auto first = static_cast<std::int16_t>(vertices.size());
        for (const auto& [s, t] : {std::pair{-1.0F, -1.0F}, {1.0F, -1.0F}, {1.0F, 1.0F}, {-1.0F, 1.0F}}) {
            const Vec3 p = centre + scale(n + a * s + b * t);
            vertices.push_back(SmfVertex{p.x, p.y, p.z, n.x, n.y, n.z, (s + 1) / 2, (t + 1) / 2});
        }
        part.faces.push_back(
            {first, static_cast<std::int16_t>(first + 1), static_cast<std::int16_t>(first + 2)});
        part.faces.push_back(
            {first, static_cast<std::int16_t>(first + 2), static_cast<std::int16_t>(first + 3)});
    }
    return part;
}

// A wheel: a cylinder along z. Its caps have zero normals, so the preview gives them the
// faces' own.
Part Wheel(const std::string& name, Vec3 centre, float radius, float width) {
    Part part{name, "", {{}}, {}};
    std::vector<SmfVertex>& vertices = part.frames.front();
    constexpr int kSides = 24;
    const auto index = [](int i) { return static_cast<std::int16_t>(i); };
    // The tread with normals outwards, then the caps' rims and centres with none.
    for (const bool tread : {true, false})
        for (int i = 0; i < kSides; ++i) {
            const float angle = 2.0F * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
            const float c = std::cos(angle), s = std::sin(angle);
            for (const float z : {-width / 2, width / 2})
                vertices.push_back(SmfVertex{centre.x + radius * c, centre.y + radius * s, centre.z + z,
                                             tread ? c : 0, tread ? s : 0, 0, 0, 0});
        }
    const int centres = static_cast<int>(vertices.size());
    for (const float z : {-width / 2, width / 2})
        vertices.push_back(SmfVertex{centre.x, centre.y, centre.z + z, 0, 0, 0, 0, 0});
    for (int i = 0; i < kSides; ++i) {
        const int a = 2 * i, b = 2 * ((i + 1) % kSides), cap = 2 * kSides;
        part.faces.push_back({index(a), index(b), index(b + 1)});
        part.faces.push_back({index(a), index(b + 1), index(a + 1)});
        part.faces.push_back({index(centres), index(cap + b), index(cap + a)});
        part.faces.push_back({index(centres + 1), index(cap + a + 1), index(cap + b + 1)});
    }
    return part;
}

std::vector<Part> Cart() {
    return {Box("Body", {0, 0.9F, 0}, {3.2F, 0.9F, 1.6F}),
            Box("Cabin", {-0.3F, 1.7F, 0}, {1.6F, 0.8F, 1.4F}),
            Wheel("Wheel FL", {1.0F, 0.45F, 0.9F}, 0.45F, 0.3F),
            Wheel("Wheel FR", {1.0F, 0.45F, -0.9F}, 0.45F, 0.3F),
            Wheel("Wheel RL", {-1.0F, 0.45F, 0.9F}, 0.45F, 0.3F),
            Wheel("Wheel RR", {-1.0F, 0.45F, -0.9F}, 0.45F, 0.3F)};
}

// A flag that waves: a grid of squares whose rows swing through eight frames.
Part Flag() {
    constexpr int kColumns = 16, kRows = 8, kFrames = 8;
    Part part{"Flag", "", {}, {}};
    for (int f = 0; f < kFrames; ++f) {
        std::vector<SmfVertex>& frame = part.frames.emplace_back();
        const float phase = 2.0F * std::numbers::pi_v<float> * static_cast<float>(f) / kFrames;
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c) {
                const float x = static_cast<float>(c) * 0.25F;
                const float wave = std::sin(x * 1.6F - phase) * 0.3F * x / 4.0F;
                frame.push_back(SmfVertex{x, static_cast<float>(r) * 0.25F + 1, wave, 0, 0, 0, 0, 0});
            }
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto a = static_cast<std::int16_t>(r * (kColumns + 1) + c);
            const auto b = static_cast<std::int16_t>(a + 1), d = static_cast<std::int16_t>(a + kColumns + 1);
            part.faces.push_back({a, b, static_cast<std::int16_t>(d + 1)});
            part.faces.push_back({a, static_cast<std::int16_t>(d + 1), d});
        }
    return part;
}

class PreviewScreenshotTest : public PreviewTest, public ::testing::WithParamInterface<Look> {
protected:
    PreviewScreenshotTest() : m_look(GetParam()) {
        Restart();
        OpenPreview();
    }

    // What the screen shows: a grab of the widgets would draw the view again without the
    // text that it paints over the picture.
    void Save(const QString& name) {
        Settled();
        QTest::qWait(100);
        QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/%1_%2.png")
                                 .arg(name, QString::fromStdString(GetParam().Name()));
        const QPixmap shot = Preview()->screen()->grabWindow(Preview()->winId());
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }

    void EveryPicture() {
        Save(QStringLiteral("preview_empty"));

        Trigger(QStringLiteral("menuMode_1"));
        OpenIn(QStringLiteral("cmdRip_0"),
               Write("flag.smf", {Flag(), Box("Pole", {-0.1F, 1.25F, 0}, {0.1F, 2.6F, 0.1F})}));
        Save(QStringLiteral("preview_animated_frame1"));
        Pick(QStringLiteral("ComboRip"), 4);
        Save(QStringLiteral("preview_animated_frame5"));

        Trigger(QStringLiteral("menuMode_3"));
        OpenIn(QStringLiteral("cmdStrip_0"), Write("cart.smf", Cart()));
        Save(QStringLiteral("preview_multipart"));
        Pick(QStringLiteral("ComboStrip"), 1);
        Save(QStringLiteral("preview_strip_dimmed"));
        Find<QCheckBox>(QStringLiteral("chkWireframe"))->click();
        Save(QStringLiteral("preview_strip_wireframe"));
        Find<QCheckBox>(QStringLiteral("chkWireframe"))->click();

        Trigger(QStringLiteral("menuMode_4"));
        std::vector<std::string> files;
        for (const Part& part : Cart())
            files.push_back(Write(part.name + ".smf", {part}));
        AddTo(QStringLiteral("cmdMerge_0"), files);
        List(QStringLiteral("ListMerge"))->setCurrentRow(1);
        Save(QStringLiteral("preview_partmate"));

        // An Ani-mate list whose files cannot be joined says why.
        Trigger(QStringLiteral("menuMode_2"));
        AddTo(QStringLiteral("cmdAni_0"), {Write("wave1.smf", {Flag()}), Write("wave2.smf", {Quad("Flag")})});
        Save(QStringLiteral("preview_animate_refused"));
    }

private:
    DesktopLook m_look;
};

TEST_P(PreviewScreenshotTest, AnimatedAndMultiPartModels) {
    EveryPicture();
    TakeMessages();
}

INSTANTIATE_TEST_SUITE_P(Looks, PreviewScreenshotTest,
                         ::testing::Values(Look{9}, Look{11}, Look{14}, Look{11, Palette::Dark}),
                         [](const ::testing::TestParamInfo<Look>& each) { return each.param.Name(); });

} // namespace
} // namespace quorvel::test
