/*
 * Draws triangle arrays into an offscreen framebuffer and reads them back as a straight-alpha
 * picture with its top row first. Create builds the shader program and the empty buffers; SetModel
 * uploads what all frames share, the texture coordinates and textures, and keeps the part ranges;
 * Draw uploads one frame's positions and normals, draws the parts one by one and averages the
 * result down. One vertex array object ties the three buffers together, so the frame given to Draw
 * must come from the layout last given to SetModel. The OpenGL calls need the context to be
 * current, those in the destructor included.
 */
#include "render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <map>

#include "preview/part_colours.h"
#include "preview/preview_texts.h"
#include "preview/shaders.h"
#include "preview/view_matrix.h"

namespace quorvel {

namespace {

// Edges are smoothed by drawing this many pixels across and down for each pixel of the picture
// and averaging them. Multisampling would do the same on a GPU, but Mesa's software renderer
// compiles extra shaders for it and for its resolve, which cost a thumbnail more than the
// larger picture does.
constexpr int kSupersampling = 2;

gl::Uint Location(ShaderAttribute attribute) {
    return static_cast<gl::Uint>(attribute);
}

// The picture of width by height pixels drawn scale times larger: OpenGL's rows run from the
// bottom up and its colours are premultiplied by their alpha, which is what averaging needs;
// PNG's rows run from the top down, with straight alpha.
RgbaImage Downsampled(const std::vector<std::uint8_t>& bottomUp, int drawnWidth, int drawnHeight, int scale) {
    RgbaImage image;
    image.width = drawnWidth / scale;
    image.height = drawnHeight / scale;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    const auto across = static_cast<std::size_t>(scale);
    const std::size_t drawnRow = static_cast<std::size_t>(drawnWidth) * 4;
    // With a scale of 2, each pixel is the average of 4 drawn ones.
    const unsigned samples = static_cast<unsigned>(scale * scale);
    image.pixels.resize(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        // For a picture 3 rows high at scale 2, y = 0 starts at drawn row (3 - 1 - 0) * 2 = 4 and
        // averages rows 4 and 5, the top of the drawing.
        std::uint8_t* to = image.pixels.data() + y * width * 4;
        // The picture's top row is the last of the ones drawn.
        const std::size_t firstDrawn = (height - 1 - y) * across;
        for (std::size_t x = 0; x < width; ++x, to += 4) {
            std::array<unsigned, 4> sum{};
            for (std::size_t dy = 0; dy < across; ++dy) {
                const std::uint8_t* from = bottomUp.data() + (firstDrawn + dy) * drawnRow + x * across * 4;
                for (std::size_t dx = 0; dx < across; ++dx, from += 4)
                    for (std::size_t c = 0; c < 4; ++c)
                        sum[c] += from[c];
            }
            // Adding half the divisor rounds to the nearest value. Where 2 of 4 samples are
            // opaque, the alpha sum is 510 and the result (510 + 2) / 4 = 128.
            const unsigned alpha = (sum[3] + samples / 2) / samples;
            // Dividing by the alpha sum, not by the sample count, undoes the premultiplication.
            // With two opaque red samples and two empty ones both sums are 510, so red comes out
            // as 255 and the edge does not darken. A pixel that nothing covered has an alpha sum
            // of 0 and is left black and transparent, which also avoids the division by zero.
            for (std::size_t c = 0; c < 3; ++c)
                to[c] = sum[3] == 0 ? 0 : static_cast<std::uint8_t>(std::min(255U, (sum[c] * 255U + sum[3] / 2) / sum[3]));
            to[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return image;
}

} // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Create(const OffscreenContext& context, std::string& fault) {
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer(context));
    // On failure the half-made renderer is destroyed on return. Its destructor skips names that
    // are still 0, so it can run at any stage of the setup.
    if (!renderer->BuildProgram(fault))
        return nullptr;
    const gl::Api& gl = context.Gl();
    gl::Int most = 0;
    // The renderbuffer limit bounds the picture because both attachments that MakeFramebuffer
    // creates are renderbuffers.
    gl.GetIntegerv(gl::kMaxRenderbufferSize, &most);
    renderer->m_mostPixels = most;
    gl.GenVertexArrays(1, &renderer->m_vao);
    for (gl::Uint* buffer : {&renderer->m_positions, &renderer->m_normals, &renderer->m_texCoords})
        gl.GenBuffers(1, buffer);
    return renderer;
}

SceneRenderer::~SceneRenderer() {
    ReleaseFramebuffers();
    ReleaseTextures();
    for (gl::Uint* buffer : {&m_positions, &m_normals, &m_texCoords})
        if (*buffer != 0)
            m_gl.DeleteBuffers(1, buffer);
    if (m_vao != 0)
        m_gl.DeleteVertexArrays(1, &m_vao);
    if (m_program != 0)
        m_gl.DeleteProgram(m_program);
}

bool SceneRenderer::BuildProgram(std::string& fault) {
    // Returns 0 when compiling fails, which is never the name of a shader; the shader object is
    // deleted by then and the driver's log is in fault.
    const auto compile = [&](gl::Enum type, const char* body) -> gl::Uint {
        const std::string source = ShaderSource(m_context.Es(), body);
        const char* text = source.c_str();
        const gl::Uint shader = m_gl.CreateShader(type);
        m_gl.ShaderSource(shader, 1, &text, nullptr);
        m_gl.CompileShader(shader);
        gl::Int ok = 0;
        m_gl.GetShaderiv(shader, gl::kCompileStatus, &ok);
        if (ok == 0) {
            std::string log(1024, '\0');
            gl::Sizei length = 0;
            m_gl.GetShaderInfoLog(shader, static_cast<gl::Sizei>(log.size()), &length, log.data());
            // The length OpenGL reports leaves out the closing zero, so this cuts off the unused
            // rest of the buffer. Line breaks become spaces to keep the fault on one line.
            log.resize(static_cast<std::size_t>(std::max(length, 0)));
            std::replace(log.begin(), log.end(), '\n', ' ');
            fault = "the shaders do not compile: " + log;
            m_gl.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const gl::Uint vertex = compile(gl::kVertexShader, kMeshVertexShader);
    if (vertex == 0)
        return false;
    const gl::Uint fragment = compile(gl::kFragmentShader, kMeshFragmentShader);
    if (fragment == 0) {
        m_gl.DeleteShader(vertex);
        return false;
    }
    m_program = m_gl.CreateProgram();
    m_gl.AttachShader(m_program, vertex);
    m_gl.AttachShader(m_program, fragment);
    // Attribute locations take effect only when the program is linked, so they are bound first.
    // SetModel and Draw rely on these same numbers when they set up the vertex arrays.
    m_gl.BindAttribLocation(m_program, Location(ShaderAttribute::Position), "position");
    m_gl.BindAttribLocation(m_program, Location(ShaderAttribute::Normal), "normal");
    m_gl.BindAttribLocation(m_program, Location(ShaderAttribute::TexCoord), "texCoord");
    m_gl.LinkProgram(m_program);
    // Shaders attached to a program are only marked for deletion and go when the program does, so
    // they need no further care whether or not the link succeeds.
    m_gl.DeleteShader(vertex);
    m_gl.DeleteShader(fragment);
    gl::Int linked = 0;
    m_gl.GetProgramiv(m_program, gl::kLinkStatus, &linked);
    // The program's name stays in m_program, and the destructor deletes it.
    if (linked == 0) {
        fault = "the shaders do not link";
        return false;
    }
    return true;
}

// Deletes from m_textures, which holds each name once; m_partTextures may repeat a name for parts
// that share a picture.
void SceneRenderer::ReleaseTextures() {
    if (!m_textures.empty())
        m_gl.DeleteTextures(static_cast<gl::Sizei>(m_textures.size()), m_textures.data());
    m_textures.clear();
    m_partTextures.clear();
}

bool SceneRenderer::SetModel(const MeshLayout& layout,
                             const std::vector<std::shared_ptr<const RgbaImage>>& textures, std::string& fault) {
    // OpenGL sizes a buffer in a signed int: past it the sizes would wrap, and draw garbage.
    const std::optional<int> texCoordBytes = GlBufferBytes(layout.texCoords.size());
    if (!GlCanHold(layout.CornerCount()) || !texCoordBytes) {
        // Without parts Draw has nothing to loop over, so a refused model leaves no trace of the
        // previous one in later pictures.
        m_parts.clear();
        ReleaseTextures();
        fault = TooLargeToDrawText(layout.CornerCount());
        return false;
    }
    m_parts = layout.parts;
    // The vertex array object remembers the buffer bound when VertexAttribPointer is called,
    // together with the format. The texture coordinates are therefore set up once here, and Draw
    // only has to bind the object again.
    m_gl.BindVertexArray(m_vao);
    m_gl.BindBuffer(gl::kArrayBuffer, m_texCoords);
    m_gl.BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(*texCoordBytes), layout.texCoords.data(),
                    gl::kStaticDraw);
    m_gl.EnableVertexAttribArray(Location(ShaderAttribute::TexCoord));
    m_gl.VertexAttribPointer(Location(ShaderAttribute::TexCoord), 2, gl::kFloat, gl::kFalse, 0, nullptr);
    m_gl.BindVertexArray(0);

    // The old textures go only after the size check has passed and before new names are collected
    // in the same vectors.
    ReleaseTextures();
    // Parts that name the same picture share one texture.
    std::map<const RgbaImage*, gl::Uint> made;
    // Every part starts with 0, and keeps it when its picture is missing, empty or larger than the
    // context's texture limit; Draw then uses the part's colour.
    m_partTextures.assign(layout.parts.size(), 0);
    gl::Int mostTexture = 0;
    m_gl.GetIntegerv(gl::kMaxTextureSize, &mostTexture);
    for (std::size_t p = 0; p < textures.size() && p < layout.parts.size(); ++p) {
        if (textures[p] == nullptr)
            continue;
        const RgbaImage& image = *textures[p];
        if (image.Empty() || image.width > mostTexture || image.height > mostTexture)
            continue;
        // Pictures are told apart by address, not by content. A new key starts at 0, which OpenGL
        // never gives out as a texture name, so 0 means that the texture is still to be made.
        gl::Uint& texture = made[&image];
        if (texture == 0) {
            m_gl.GenTextures(1, &texture);
            m_textures.push_back(texture);
            m_gl.BindTexture(gl::kTexture2D, texture);
            m_gl.PixelStorei(gl::kUnpackAlignment, 1);
            m_gl.TexImage2D(gl::kTexture2D, 0, static_cast<gl::Int>(gl::kRgba8), image.width, image.height, 0,
                            gl::kRgba, gl::kUnsignedByte, image.pixels.data());
            // The minifying filter set below reads mipmaps; without the smaller levels the texture
            // would be incomplete and would not be sampled properly.
            m_gl.GenerateMipmap(gl::kTexture2D);
            m_gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, static_cast<gl::Int>(gl::kLinearMipmapLinear));
            m_gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, static_cast<gl::Int>(gl::kLinear));
            m_gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, static_cast<gl::Int>(gl::kRepeat));
            m_gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, static_cast<gl::Int>(gl::kRepeat));
            m_gl.BindTexture(gl::kTexture2D, 0);
        }
        m_partTextures[p] = texture;
    }
    return true;
}

void SceneRenderer::ReleaseFramebuffers() {
    if (m_framebuffer != 0)
        m_gl.DeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    if (!m_renderbuffers.empty())
        m_gl.DeleteRenderbuffers(static_cast<gl::Sizei>(m_renderbuffers.size()), m_renderbuffers.data());
    m_renderbuffers.clear();
    // A size of 0 by 0 matches no size that Draw asks for, so the next MakeFramebuffer builds
    // anew.
    m_width = 0;
    m_height = 0;
}

bool SceneRenderer::MakeFramebuffer(int width, int height, std::string& fault) {
    // Pictures of one size in a row reuse the framebuffer; Draw clears it each time.
    if (width == m_width && height == m_height && m_framebuffer != 0)
        return true;
    ReleaseFramebuffers();
    m_gl.GenFramebuffers(1, &m_framebuffer);
    m_gl.BindFramebuffer(gl::kFramebuffer, m_framebuffer);
    for (const auto& [attachment, format] : {std::pair{gl::kColorAttachment0, gl::kRgba8},
                                            std::pair{gl::kDepthAttachment, gl::kDepthComponent24}}) {
        gl::Uint buffer = 0;
        m_gl.GenRenderbuffers(1, &buffer);
        // Recorded before storage is asked for, so that ReleaseFramebuffers also deletes it when
        // the allocation fails.
        m_renderbuffers.push_back(buffer);
        m_gl.BindRenderbuffer(gl::kRenderbuffer, buffer);
        m_gl.RenderbufferStorage(gl::kRenderbuffer, format, width, height);
        m_gl.FramebufferRenderbuffer(gl::kFramebuffer, attachment, gl::kRenderbuffer, buffer);
    }
    // Running out of memory for the storage may show up only as an OpenGL error, so both are
    // checked. Draw empties the error queue first, which keeps an older error from being blamed on
    // this framebuffer.
    if (m_gl.CheckFramebufferStatus(gl::kFramebuffer) != gl::kFramebufferComplete ||
        m_gl.GetError() != gl::kNoError) {
        m_gl.BindFramebuffer(gl::kFramebuffer, 0);
        ReleaseFramebuffers();
        fault = "no framebuffer of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

std::optional<RgbaImage> SceneRenderer::Draw(const FrameArrays& frame, const OrbitCamera& camera, int width,
                                             int height, const std::vector<bool>& shown, bool wireframe,
                                             std::string& fault) {
    // The upper limit also keeps the doubled sizes tested below from overflowing an int for any
    // limit a real context reports.
    if (width < 1 || height < 1 || width > m_mostPixels || height > m_mostPixels) {
        fault = "a picture may be from 1 to " + std::to_string(m_mostPixels) + " pixels across and down";
        return std::nullopt;
    }
    // Errors left by earlier calls are dropped, so that the checks in MakeFramebuffer and after
    // ReadPixels speak for this picture alone.
    while (m_gl.GetError() != gl::kNoError) {
    }
    // Where the larger picture would pass what the context draws, the picture is drawn as it is.
    const int scale = width * kSupersampling <= m_mostPixels && height * kSupersampling <= m_mostPixels ? kSupersampling : 1;
    const int drawnWidth = width * scale;
    const int drawnHeight = height * scale;
    if (!MakeFramebuffer(drawnWidth, drawnHeight, fault))
        return std::nullopt;
    m_gl.BindFramebuffer(gl::kFramebuffer, m_framebuffer);
    m_gl.Viewport(0, 0, drawnWidth, drawnHeight);
    // Transparent black is the neutral start for premultiplied colours: pixels that no triangle
    // touches add nothing to the averages in Downsampled.
    m_gl.ClearColor(0, 0, 0, 0);
    m_gl.Clear(gl::kColorBufferBit | gl::kDepthBufferBit);

    const std::optional<int> positionBytes = GlBufferBytes(frame.positions.size());
    const std::optional<int> normalBytes = GlBufferBytes(frame.normals.size());
    if (!positionBytes || !normalBytes) {
        fault = TooLargeToDrawText(frame.positions.size() / 3);
        return std::nullopt;
    }
    // Positions and normals change with the frame and are uploaded for each picture, three floats
    // a corner; the texture coordinates from SetModel are already part of this vertex array
    // object.
    m_gl.BindVertexArray(m_vao);
    for (auto [buffer, values, bytes, attribute] :
         {std::tuple{m_positions, &frame.positions, *positionBytes, ShaderAttribute::Position},
          std::tuple{m_normals, &frame.normals, *normalBytes, ShaderAttribute::Normal}}) {
        m_gl.BindBuffer(gl::kArrayBuffer, buffer);
        m_gl.BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(bytes), values->data(), gl::kStaticDraw);
        m_gl.EnableVertexAttribArray(Location(attribute));
        m_gl.VertexAttribPointer(Location(attribute), 3, gl::kFloat, gl::kFalse, 0, nullptr);
    }

    m_gl.Enable(gl::kDepthTest);
    m_gl.DepthFunc(gl::kLequal);
    m_gl.Enable(gl::kBlend);
    // Unlike the window, the picture's own alpha is kept: the background stays transparent,
    // and the framebuffer holds colours premultiplied by their alpha.
    m_gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    m_gl.UseProgram(m_program);
    const auto uniform = [&](const char* name) { return m_gl.GetUniformLocation(m_program, name); };
    // The picture's own size serves here, since drawing it larger by the same factor both ways
    // does not change its shape.
    const Mat4 viewProjection = ViewProjection(camera, width, height);
    m_gl.UniformMatrix4fv(uniform("viewProjection"), 1, gl::kFalse, viewProjection.data());
    const Vec3 light = TowardsLight(camera);
    m_gl.Uniform3f(uniform("towardsLight"), light.x, light.y, light.z);
    // The sampler reads texture unit 0, the unit made active next, so each BindTexture in the loop
    // below changes what it sees.
    m_gl.Uniform1i(uniform("image"), 0);
    m_gl.ActiveTexture(gl::kTexture0);

    const std::size_t corners = frame.positions.size() / 3;
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        const MeshPart& part = m_parts[p];
        // A part is skipped when it is not marked in a non-empty shown, when its index lies past
        // the end of shown, or when it has no corners. The range check keeps DrawArrays from
        // reading beyond this frame's positions.
        if ((!shown.empty() && (p >= shown.size() || !shown[p])) || part.corners == 0 ||
            part.firstCorner + part.corners > corners)
            continue;
        // The colour follows from the part's index in the model, so a part shown alone keeps the
        // colour it has among the others.
        const Rgb rgb = PartColour(p);
        m_gl.Uniform4f(uniform("colour"), rgb.r, rgb.g, rgb.b, 1.0F);
        const gl::Uint texture = p < m_partTextures.size() ? m_partTextures[p] : 0;
        // Texturing is switched off for the wireframe even where the part has a texture, and the
        // base colour is used.
        m_gl.Uniform1i(uniform("textured"), texture != 0 && !wireframe ? 1 : 0);
        m_gl.BindTexture(gl::kTexture2D, texture);
        // As in the window: the wireframe draws each part's edges alone, in the part's colour.
        m_gl.Uniform1i(uniform("edges"), wireframe ? 2 : 0);
        m_gl.Uniform4f(uniform("edgeColour"), rgb.r, rgb.g, rgb.b, 1.0F);
        m_gl.DrawArrays(gl::kTriangles, static_cast<gl::Int>(part.firstCorner), static_cast<gl::Sizei>(part.corners));
    }
    // The bindings and switches set for drawing are undone before the pixels are read, so the next
    // call on this context does not inherit them.
    m_gl.BindTexture(gl::kTexture2D, 0);
    m_gl.BindVertexArray(0);
    m_gl.UseProgram(0);
    m_gl.Disable(gl::kBlend);
    m_gl.Disable(gl::kDepthTest);

    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(drawnWidth) * static_cast<std::size_t>(drawnHeight) * 4);
    // Rows are read without padding, which is the layout that the size of bottomUp and the row
    // arithmetic in Downsampled count on.
    m_gl.PixelStorei(gl::kPackAlignment, 1);
    m_gl.ReadPixels(0, 0, drawnWidth, drawnHeight, gl::kRgba, gl::kUnsignedByte, bottomUp.data());
    m_gl.BindFramebuffer(gl::kFramebuffer, 0);
    // One check here covers the uploads, the drawing and the reading, since OpenGL keeps an error
    // until it is asked for.
    if (m_gl.GetError() != gl::kNoError) {
        fault = "the picture could not be drawn";
        return std::nullopt;
    }
    return Downsampled(bottomUp, drawnWidth, drawnHeight, scale);
}

} // namespace quorvel
