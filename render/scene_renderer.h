// Draws a model's triangle arrays into an offscreen framebuffer with the Preview window's
// shaders and reads the picture back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "preview/camera.h"
#include "preview/mesh.h"
#include "render/image.h"
#include "render/offscreen_context.h"

namespace quorvel {

class SceneRenderer {
public:
    // Compiles the shaders in context, which must stay current and alive as long as this.
    static std::unique_ptr<SceneRenderer> Create(const OffscreenContext& context, std::string& fault);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The largest picture the context can draw, in pixels across and down.
    int MostPixels() const { return m_mostPixels; }

    // The parts' corners and their texture pictures (one for each part; none draws the part's
    // colour; parts that share a picture share its texture), the same for every frame drawn
    // until the next call. False, with why in fault, for more corners than OpenGL takes in one
    // buffer; nothing is then drawn until a model that fits is set.
    bool SetModel(const MeshLayout& layout, const std::vector<std::shared_ptr<const RgbaImage>>& textures,
                  std::string& fault);

    // One picture of width by height pixels on a transparent background: the frame's corners
    // seen by camera, the parts for which shown is true (all when shown is empty), shaded or
    // as their edges alone. Nothing, with why in fault, when the framebuffer cannot be made.
    std::optional<RgbaImage> Draw(const FrameArrays& frame, const OrbitCamera& camera, int width, int height,
                                  const std::vector<bool>& shown, bool wireframe, std::string& fault);

private:
    explicit SceneRenderer(const OffscreenContext& context) : m_context(context), m_gl(context.Gl()) {}
    bool BuildProgram(std::string& fault);
    bool MakeFramebuffer(int width, int height, std::string& fault);
    void ReleaseFramebuffers();
    void ReleaseTextures();

    const OffscreenContext& m_context;
    const gl::Api& m_gl;
    int m_mostPixels = 0;

    gl::Uint m_program = 0;
    gl::Uint m_vao = 0;
    gl::Uint m_positions = 0;
    gl::Uint m_normals = 0;
    gl::Uint m_texCoords = 0;
    std::vector<MeshPart> m_parts;
    std::vector<gl::Uint> m_textures;     // one for each picture
    std::vector<gl::Uint> m_partTextures; // by part; 0 for none

    // The framebuffer drawn in and read from, kept while the size stays.
    int m_width = 0;
    int m_height = 0;
    gl::Uint m_framebuffer = 0;
    std::vector<gl::Uint> m_renderbuffers; // colour and depth
};

} // namespace quorvel
