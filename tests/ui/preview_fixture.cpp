/*
 * Builds small models in memory, writes them as model text into the test's folder, and drives the
 * Preview window that shows them. A test describes its parts with Quad or by hand, Write turns
 * them into a file and returns the path, and the panels then open that path. Settled must run
 * between a change and a look at the result, since it lets the request and the worker's arrays
 * arrive before it grabs the picture. The pixel helpers compare such a picture with the view's own
 * palette colour.
 */
#include "tests/ui/preview_fixture.h"

#include <QElapsedTimer>

#include "model/write_steps.h"

namespace quorvel::test {

// The two faces name vertices 0 to 3, so fewer than four vertices would leave them pointing past
// the part, and frames = 0 gives a part that Write cannot take.
Part Quad(const std::string& name, Vec3 centre, int frames, int vertices, const std::string& texture) {
    Part part{name, texture, {}, {{0, 1, 2}, {0, 2, 3}}};
    constexpr std::array<std::array<float, 4>, 4> kCorners{
        {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}}};
    for (int f = 0; f < frames; ++f) {
        std::vector<SmfVertex>& frame = part.frames.emplace_back();
        const float shift = 0.5F * static_cast<float>(f);
        for (int i = 0; i < vertices; ++i) {
            // The index stops at 3 so that vertex 4 and later stay inside the table; they take the
            // last corner's texture coordinates (0, 1) but none of its offset.
            const auto& corner = kCorners[static_cast<std::size_t>(std::min(i, 3))];
            const bool used = i < 4;
            frame.push_back(SmfVertex{centre.x + shift + (used ? corner[0] : 0),
                                      centre.y + (used ? corner[1] : 0), centre.z, 0, 0, 1, corner[2],
                                      corner[3]});
        }
    }
    return part;
}

PreviewTest::PreviewTest() {
    UsePreviews(MakePreviewWindow);
    OpenPreview();
}

std::string PreviewTest::Write(const std::string& name, const std::vector<Part>& parts) {
    SmfModel model;
    model.header = "C3DMODEL";
    model.version = 4;
    model.partCount = static_cast<std::int16_t>(parts.size());
    for (const Part& given : parts) {
        SmfPart& part = model.parts.emplace_back();
        part.name = given.name;
        // The count comes from the first frame alone, so a part needs at least one frame, and all
        // its frames must hold equally many vertices.
        part.vertexCount = static_cast<std::int16_t>(given.frames.front().size());
        part.frameCount = static_cast<std::int16_t>(given.frames.size());
        part.faceCount = static_cast<std::int16_t>(given.faces.size());
        part.materialFactor = 1;
        part.textureName = given.texture.empty() ? "none.bmp" : given.texture;
        for (const std::vector<SmfVertex>& vertices : given.frames)
            part.frames.push_back(SmfFrame{vertices});
        part.faces = given.faces;
    }
    const std::string path = dir / name;
    // As v4a, whose writer keeps a texture name ending in ".tif" as it is.
    WriteBytes(path, WriteModelText(
                         model, WriteOptions{OutputVersion::V4a, BumpNaming::NoBump, FaceType::Unchanged}));
    return path;
}

void PreviewTest::OpenPreview() {
    Trigger(QStringLiteral("menuPreview"));
    // A failed ASSERT leaves only this function; the constructor or test that called it goes on.
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Preview(), kWindowSystemMilliseconds));
    ASSERT_NE(Preview()->View(), nullptr) << "no OpenGL on this display";
    Settled();
}

QImage PreviewTest::Settled() {
    // The main window sends its changes on a zero timer; then the worker's results come.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (Preview()->Busy() && waited.elapsed() < 30000)
        QTest::qWait(5);
    EXPECT_FALSE(Preview()->Busy()) << "the preview never settled";
    return Preview()->View()->grabFramebuffer();
}

QColor PreviewTest::Background() const {
    return Preview()->View()->palette().color(QPalette::Window);
}

std::string PreviewTest::OnlyBackgroundOutsideTheMiddle(const QImage& image) const {
    const QColor background = Background();
    for (int y = 0; y < image.height(); ++y) {
        // With 480 rows, rows 160 to 319 are skipped; that is where the empty view's text may
        // stand.
        if (y >= image.height() / 3 && y < image.height() * 2 / 3)
            continue;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       image.pixelColor(x, y).name().toStdString();
    }
    return {};
}

int PreviewTest::ForegroundPixels(const QImage& image) const {
    const QColor background = Background();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != background ? 1 : 0;
    return count;
}

std::string PreviewTest::Status() const {
    return Find<QLabel>(QStringLiteral("lblStatus"))->text().toStdString();
}

} // namespace quorvel::test
