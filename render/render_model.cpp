/*
 * Turns a model into pictures in stages. MakeRenderable does the work that is the same for every
 * frame: it lays out the triangles, thins them to the budget and reads the textures.
 * ModelPainter's SetModel hands that result to the renderer; Paint then builds one frame's arrays
 * from the same layout, fits a camera and has them drawn. SetModel must come before Paint, because
 * the part ranges and textures drawn are those of its last call.
 */
#include "render/render_model.h"

#include <map>

#include "io/utf8_path.h"
#include "preview/textures.h"
#include "render/texture_file.h"

namespace quorvel {

void ThinLayout(MeshLayout& layout, std::size_t mostTriangles) {
    const std::size_t triangles = layout.CornerCount() / 3;
    if (mostTriangles == 0 || triangles <= mostTriangles)
        return;
    // Rounded up, so the step is at least 2 here: 10 triangles with a budget of 4 give (10 + 3) /
    // 4 = 3, and a single part then keeps triangles 0, 3, 6 and 9.
    const std::size_t every = (triangles + mostTriangles - 1) / mostTriangles;
    // Corners are moved down within the same arrays: while the parts lie in order without overlap,
    // the write position cannot pass the read position. The bounds are left alone, so thinning
    // does not change the framing.
    std::size_t to = 0;
    for (MeshPart& part : layout.parts) {
        const std::size_t from = part.firstCorner;
        part.firstCorner = to;
        for (std::size_t t = 0; t * 3 < part.corners; t += every) {
            const std::size_t at = from + t * 3;
            for (std::size_t k = 0; k < 3; ++k) {
                layout.corners[to + k] = layout.corners[at + k];
                layout.texCoords[(to + k) * 2] = layout.texCoords[(at + k) * 2];
                layout.texCoords[(to + k) * 2 + 1] = layout.texCoords[(at + k) * 2 + 1];
            }
            to += 3;
        }
        part.corners = to - part.firstCorner;
    }
    layout.corners.resize(to);
    layout.texCoords.resize(to * 2);
}

RenderableModel MakeRenderable(const SmfModel& model, const std::string& modelPath, std::size_t mostTriangles) {
    const std::string modelFolder = Utf8FromPath(PathFromUtf8(modelPath).parent_path());
    RenderableModel renderable;
    renderable.layout = LayOutMesh(model);
    renderable.triangles = renderable.layout.CornerCount() / 3;
    ThinLayout(renderable.layout, mostTriangles);
    renderable.drawnTriangles = renderable.layout.CornerCount() / 3;

    // Parts that name the same file share one picture, read once.
    std::map<std::string, std::shared_ptr<const RgbaImage>> read;
    renderable.textures.reserve(model.parts.size());
    for (const SmfPart& part : model.parts) {
        std::shared_ptr<const RgbaImage> texture;
        if (const auto file = TextureBeside(modelFolder, part.textureName)) {
            // A file that cannot be read leaves a null pointer in the map, so later parts that
            // name it do not try it again.
            auto [known, fresh] = read.try_emplace(*file);
            if (fresh)
                if (auto image = ReadTexture(*file, kMostTexturePixels))
                    known->second = std::make_shared<const RgbaImage>(std::move(*image));
            texture = known->second;
        }
        // Null is pushed too, so that a texture's index stays its part's index.
        renderable.textures.push_back(std::move(texture));
    }
    return renderable;
}

OrbitCamera FramingCamera(const SmfModel& model, const MeshLayout& layout, const PictureRequest& request) {
    // A part index out of range falls back to the whole layout's bounds, though Paint then marks
    // no part as shown.
    const Bounds bounds =
        request.part && *request.part < model.parts.size() ? PartBounds(model.parts[*request.part]) : layout.bounds;
    OrbitCamera camera;
    camera.Fit(bounds, request.height > 0 ? static_cast<float>(request.width) / static_cast<float>(request.height)
                                          : 1.0F);
    camera.Aim(request.yaw, request.pitch);
    return camera;
}

std::unique_ptr<ModelPainter> ModelPainter::Create(ContextSource source, std::string& fault) {
    std::unique_ptr<ModelPainter> painter(new ModelPainter);
    painter->m_context = OffscreenContext::Create(source, fault);
    if (painter->m_context == nullptr)
        return nullptr;
    // The renderer keeps a reference to the context. It is declared after the context in the
    // class, so it is destroyed first, while its OpenGL objects can still be deleted.
    painter->m_renderer = SceneRenderer::Create(*painter->m_context, fault);
    if (painter->m_renderer == nullptr)
        return nullptr;
    return painter;
}

bool ModelPainter::SetModel(const RenderableModel& renderable, std::string& fault) {
    return m_renderer->SetModel(renderable.layout, renderable.textures, fault);
}

std::optional<RgbaImage> ModelPainter::Paint(const SmfModel& model, const RenderableModel& renderable,
                                             const PictureRequest& request, std::string& fault) {
    const FrameArrays frame = BuildFrame(model, renderable.layout, request.frame);
    std::vector<bool> shown;
    if (request.part) {
        shown.assign(model.parts.size(), false);
        if (*request.part < shown.size())
            shown[*request.part] = true;
    }
    return m_renderer->Draw(frame, FramingCamera(model, renderable.layout, request), request.width, request.height,
                            shown, request.wireframe, fault);
}

} // namespace quorvel
