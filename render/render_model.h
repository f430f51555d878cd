// Pictures of a model without a window: the framing, the textures beside the model, a budget
// of triangles, and the renderer that thumbnails and the command line share.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "preview/camera.h"
#include "preview/mesh.h"
#include "render/image.h"
#include "render/offscreen_context.h"
#include "render/scene_renderer.h"

namespace quorvel {

// The angles of the three-quarter view that pictures are drawn from unless told otherwise:
// from the front right, a little from above.
inline constexpr float kThreeQuarterYaw = 35.0F;
inline constexpr float kThreeQuarterPitch = 25.0F;
// Texture pictures larger than this many pixels are not read: the part shows its colour.
inline constexpr std::size_t kMostTexturePixels = 8192U * 8192U;

// What one picture shows.
struct PictureRequest {
    int width = 800;
    int height = 600;
    int frame = 0;                   // from 0
    std::optional<std::size_t> part; // the one part shown, framed alone; all parts when none
    bool wireframe = false;
    float yaw = kThreeQuarterYaw;
    float pitch = kThreeQuarterPitch;
};

// What a model becomes before its frames are drawn; the same for every frame.
struct RenderableModel {
    MeshLayout layout;
    std::vector<std::shared_ptr<const RgbaImage>> textures; // by part; null for none
    std::size_t triangles = 0;      // in the model's faces that can be drawn
    std::size_t drawnTriangles = 0; // fewer when the budget thinned them
};

// Lays out the model's triangles, keeping about every n-th of each part where there are more
// than mostTriangles in all (0: no budget), and reads each part's texture (PNG, JPEG, BMP or TGA)
// from the folder of the model's file at modelPath (UTF-8); a part whose texture cannot be read
// has none.
RenderableModel MakeRenderable(const SmfModel& model, const std::string& modelPath, std::size_t mostTriangles);

// Keeps every n-th triangle of each part, the fewest n that brings the layout down to
// mostTriangles; the layout's parts stay in order, each its own range.
void ThinLayout(MeshLayout& layout, std::size_t mostTriangles);

// The preview's fitted camera, turned to the request's angles: fitted to the model, or to the
// one part asked for, and to the picture's shape.
OrbitCamera FramingCamera(const SmfModel& model, const MeshLayout& layout, const PictureRequest& request);

// The offscreen context and the renderer in it; one thread uses it from start to end.
class ModelPainter {
public:
    static std::unique_ptr<ModelPainter> Create(ContextSource source, std::string& fault);

    // The same renderable for every picture until the next call; false, with why in fault, when
    // it is more than OpenGL can hold.
    bool SetModel(const RenderableModel& renderable, std::string& fault);
    // One picture of model, as request asks; the renderable must be the one set and made of model.
    std::optional<RgbaImage> Paint(const SmfModel& model, const RenderableModel& renderable,
                                   const PictureRequest& request, std::string& fault);

    const std::string& Description() const { return m_context->Description(); }
    int MostPixels() const { return m_renderer->MostPixels(); }

private:
    std::unique_ptr<OffscreenContext> m_context;
    std::unique_ptr<SceneRenderer> m_renderer;
};

} // namespace quorvel
