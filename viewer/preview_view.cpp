/*
 * Draws a prepared model with OpenGL and lets mouse and keyboard move the camera around it. The
 * setters only store what they are given, mark it as pending and ask for a repaint; the uploads
 * happen in paintGL, where the context is current. A whole model and a single animation frame have
 * separate pending flags, and a model upload takes the current frame along. The model and frame
 * are kept on the CPU side too, so that they can be uploaded again when the context is replaced.
 * How a part looks, wireframe and camera are read at each drawing and need no upload.
 */
#include "viewer/preview_view.h"

#include <QKeyEvent>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <map>

#include "preview/part_colours.h"
#include "preview/shaders.h"
#include "preview/view_matrix.h"

namespace quorvel {

namespace {

// The shaders are the offscreen renderer's too, so that a thumbnail looks like this view.
enum Attribute : GLuint {
    // The same numbers go to bindAttributeLocation when the programs are linked and to
    // glVertexAttribPointer when the buffers are set up; the two must agree.
    kPosition = static_cast<GLuint>(ShaderAttribute::Position),
    kNormal = static_cast<GLuint>(ShaderAttribute::Normal),
    kTexCoord = static_cast<GLuint>(ShaderAttribute::TexCoord),
};

QVector3D Qt3(Vec3 v) {
    return {v.x, v.y, v.z};
}

QColor Mix(const QColor& a, const QColor& b, float t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Degrees the view turns for a pixel of mouse travel, and for an arrow key.
constexpr float kDegreesPerPixel = 0.4F;
// A quarter turn thus takes a drag of 225 pixels (225 * 0.4 = 90) or 18 key presses (18 * 5 = 90).
constexpr float kDegreesPerKey = 5.0F;
// How much of the view's height an arrow key pans.
constexpr float kPanPerKey = 0.05F;
// A dimmed part gives 18% of the colour on screen, and what was drawn behind it the other 82%.
constexpr float kDimmedAlpha = 0.18F;

} // namespace

// The format has to be set before the widget is first shown, as the context is created from it.
// Without a focus policy the view would get no arrow keys.
PreviewView::PreviewView(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName(QStringLiteral("viewPreview"));
    setAccessibleName(QStringLiteral("Model preview"));
    setFormat(Format());
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
}

PreviewView::~PreviewView() {
    // The base class takes the context down after this part of the view is gone.
    if (context() != nullptr)
        disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
    // This has to happen here, while the base class still holds the context that the buffers and
    // textures belong to.
    ReleaseGl();
}

// Asks for OpenGL ES 3.0 or desktop 3.3 core, depending on the library Qt runs on. This is only a
// request; initializeGL checks what was granted.
QSurfaceFormat PreviewView::Format() {
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    if (QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES) {
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(3, 0);
    } else {
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
    }
    return format;
}

// The model must not be null, as its bounds are read at once to fit the camera. A frame still
// pending for the previous model is dropped, because the model upload brings the new frame with
// it.
void PreviewView::SetModel(std::shared_ptr<const PreparedModel> model, FrameArrays frame) {
    m_model = std::move(model);
    m_frame = std::move(frame);
    m_emptyText.clear();
    m_camera.Fit(m_model->layout.bounds);
    m_modelPending = true;
    m_framePending = false;
    update();
}

// A frame is taken only if it has as many position values as the current one: UploadFrame
// overwrites the existing buffers and cannot make them larger. The camera stays where it is, so an
// animation plays without the view jumping.
void PreviewView::SetFrame(FrameArrays frame) {
    if (m_model == nullptr || frame.positions.size() != m_frame.positions.size())
        return;
    m_frame = std::move(frame);
    // A model still waiting for its upload takes the new frame with it.
    m_framePending = !m_modelPending;
    update();
}

void PreviewView::SetEmpty(const QString& text) {
    m_model.reset();
    m_frame = {};
    m_emptyText = text;
    m_modelPending = true; // lets go of the buffers of the model shown before
    m_framePending = false;
    update();
}

// Looks go by part index, and the list may be shorter than the model: DrawParts treats a part past
// its end as Normal.
void PreviewView::SetLooks(std::vector<PartLook> looks) {
    m_looks = std::move(looks);
    update();
}

void PreviewView::SetWireframe(bool on) {
    m_wireframe = on;
    update();
}

// Runs again for each new context, so everything set up here must be repeatable.
void PreviewView::initializeGL() {
    initializeOpenGLFunctions();
    // The context goes when the window moves to another screen or closes; its buffers with it.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &PreviewView::ReleaseGl,
            Qt::UniqueConnection);
    const QSurfaceFormat format = context()->format();
    m_es = context()->isOpenGLES();
    m_renderer = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The pairs compare major version first and minor second: 4.0 passes and 3.2 does not. The
    // programs are built only if the version is enough.
    const bool enough = m_es ? format.majorVersion() >= 3
                             : std::pair(format.majorVersion(), format.minorVersion()) >= std::pair(3, 3);
    m_usable = enough && BuildPrograms();
    if (!m_usable)
        return;
    m_meshVao.create();
    m_lineVao.create();
    // A new context has empty buffers, so the model kept from before is uploaded again at the next
    // paint.
    m_modelPending = true;
}

// On failure the programs may be left half built; m_usable then stays false, so they are not drawn
// with, and ReleaseGl lets go of them.
bool PreviewView::BuildPrograms() {
    m_meshProgram = std::make_unique<QOpenGLShaderProgram>();
    m_lineProgram = std::make_unique<QOpenGLShaderProgram>();
    for (auto& [program, vertex, fragment] :
         {std::tuple{m_meshProgram.get(), kMeshVertexShader, kMeshFragmentShader},
          std::tuple{m_lineProgram.get(), kLineVertexShader, kLineFragmentShader}}) {
        if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, ShaderSource(m_es, vertex).c_str()) ||
            !program->addShaderFromSourceCode(QOpenGLShader::Fragment, ShaderSource(m_es, fragment).c_str()))
            return false;
        // Locations take effect at linking, so they must be bound before link() is called. The
        // line program is given a position only.
        program->bindAttributeLocation("position", kPosition);
        if (program == m_meshProgram.get()) {
            program->bindAttributeLocation("normal", kNormal);
            program->bindAttributeLocation("texCoord", kTexCoord);
        }
        if (!program->link())
            return false;
    }
    return true;
}

// Can be called twice, by the context's signal and by the destructor; after the first time neither
// a program nor a vertex array is left, and the second call returns here.
void PreviewView::ReleaseGl() {
    if (!m_meshProgram && !m_meshVao.isCreated())
        return;
    // OpenGL objects can only be deleted with their context current, and the signal may come while
    // another one is.
    makeCurrent();
    m_textures.clear();
    m_partTextures.clear();
    for (QOpenGLBuffer* buffer : {&m_positions, &m_normals, &m_texCoords, &m_lines})
        buffer->destroy();
    m_meshVao.destroy();
    m_lineVao.destroy();
    m_meshProgram.reset();
    m_lineProgram.reset();
    doneCurrent();
    m_usable = false;
}

// Needs the context current, which paintGL provides. Both flags are cleared, since the frame's
// positions and normals go up together with the model.
void PreviewView::UploadModel() {
    m_modelPending = false;
    m_framePending = false;
    m_textures.clear();
    m_partTextures.clear();
    m_gridVertices = 0;
    // The window refuses a model past what OpenGL's buffers hold; one that comes here all the
    // same is drawn as nothing rather than with a wrapped size.
    if (m_model != nullptr && !GlCanHold(m_model->layout.CornerCount()))
        m_model.reset();
    if (m_model == nullptr) {
        // With no model the buffers are given back, while the programs and vertex arrays stay for
        // the next one.
        for (QOpenGLBuffer* buffer : {&m_positions, &m_normals, &m_texCoords, &m_lines})
            buffer->destroy();
        return;
    }
    ++m_modelUploads;

    // The caller must have bound the vertex array first: glVertexAttribPointer records there both
    // the layout and the buffer bound at that moment. The values are tightly packed floats, so
    // stride and offset are zero.
    const auto upload = [](QOpenGLBuffer& buffer, const auto& values, QOpenGLBuffer::UsagePattern usage,
                           GLuint attribute, int size, QOpenGLExtraFunctions* gl) {
        if (!buffer.isCreated())
            buffer.create();
        buffer.setUsagePattern(usage);
        buffer.bind();
        buffer.allocate(values.data(), GlBufferBytes(values.size()).value_or(0));
        gl->glEnableVertexAttribArray(attribute);
        gl->glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    m_meshVao.bind();
    // Positions and normals change with every frame of an animation; the rest stays.
    upload(m_positions, m_frame.positions, QOpenGLBuffer::DynamicDraw, kPosition, 3, this);
    upload(m_normals, m_frame.normals, QOpenGLBuffer::DynamicDraw, kNormal, 3, this);
    upload(m_texCoords, m_model->layout.texCoords, QOpenGLBuffer::StaticDraw, kTexCoord, 2, this);
    m_meshVao.release();

    std::vector<float> lines = m_model->ground.grid;
    // Grid and axes share one buffer, the axes last, so the grid's vertex count is also where the
    // x axis starts. A grid of 240 floats makes 80 vertices, and the axes then start at 80, 82 and
    // 84.
    m_gridVertices = static_cast<int>(lines.size() / 3);
    lines.insert(lines.end(), m_model->ground.axes.begin(), m_model->ground.axes.end());
    m_lineVao.bind();
    upload(m_lines, lines, QOpenGLBuffer::StaticDraw, kPosition, 3, this);
    m_lineVao.release();

    // Parts that name the same picture share one texture.
    std::map<qint64, QOpenGLTexture*> made;
    // A null entry means that the part has no picture and is drawn in its plain colour.
    m_partTextures.assign(m_model->textures.size(), nullptr);
    for (std::size_t p = 0; p < m_model->textures.size(); ++p) {
        const QImage& image = m_model->textures[p];
        if (image.isNull())
            continue;
        // Copies of a QImage that share their pixels have the same cache key. The reference points
        // into the map, so a texture assigned below is found by the next part with that picture.
        QOpenGLTexture*& texture = made[image.cacheKey()];
        if (texture == nullptr) {
            auto& owned = m_textures.emplace_back(std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D));
            texture = owned.get();
            texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
            texture->setSize(image.width(), image.height());
            // The number of levels follows from the size, which must therefore be set first: 256
            // by 256 gives 9 levels, from 256 down to 1.
            texture->setMipLevels(texture->maximumMipLevels());
            texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
            // The bytes are passed on unconverted, so the image must already hold four bytes per
            // pixel in the order red, green, blue, alpha.
            texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, image.constBits());
            texture->generateMipMaps();
            texture->setMinMagFilters(QOpenGLTexture::LinearMipMapLinear, QOpenGLTexture::Linear);
            // Texture coordinates outside 0 to 1 tile the picture.
            texture->setWrapMode(QOpenGLTexture::Repeat);
        }
        m_partTextures[p] = texture;
    }
}

// Writes into the buffers that UploadModel allocated. No vertex array is needed, as neither the
// buffers nor their layout change.
void PreviewView::UploadFrame() {
    m_framePending = false;
    ++m_frameUploads;
    for (auto [buffer, values] :
         {std::pair{&m_positions, &m_frame.positions}, std::pair{&m_normals, &m_frame.normals}}) {
        buffer->bind();
        buffer->write(0, values->data(), GlBufferBytes(values->size()).value_or(0));
        buffer->release();
    }
}

void PreviewView::paintGL() {
    const QColor background = palette().color(QPalette::Window);
    glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_usable) {
        DrawText(QString::fromLatin1(kNoOpenGl));
        return;
    }
    // The model comes before the other two checks: its upload clears the frame flag, and it may
    // also drop a model that is too large, which the null check then catches.
    if (m_modelPending)
        UploadModel();
    if (m_framePending)
        UploadFrame();
    if (m_model == nullptr) {
        DrawText(m_emptyText);
        return;
    }
    DrawScene();
}

void PreviewView::DrawScene() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    // The picture stays opaque: see-through parts blend their colour only, or the window
    // would show what lies behind it.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // The lines come first, so that dimmed parts blend over the grid and axes instead of hiding
    // them.
    DrawLines();
    DrawParts();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

namespace {

// The core's matrix runs column after column; QMatrix4x4 takes its values row after row.
QMatrix4x4 QtViewProjection(const OrbitCamera& camera, int width, int height) {
    // Read row by row, the core's values would put the translation in elements 12 to 14 into the
    // bottom row; transposing moves it to the last column, where Qt expects it.
    return QMatrix4x4(ViewProjection(camera, width, height).data()).transposed();
}

} // namespace

void PreviewView::DrawLines() {
    const QMatrix4x4 viewProjection = QtViewProjection(m_camera, width(), height());
    const QColor background = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    m_lineProgram->bind();
    m_lineProgram->setUniformValue("viewProjection", viewProjection);
    m_lineVao.bind();
    m_lineProgram->setUniformValue("colour", Mix(background, text, 0.22F));
    glDrawArrays(GL_LINES, 0, m_gridVertices);
    // The axes in the colours that every 3D program gives them: x red, y green, z blue.
    const std::array<QColor, 3> axes{QColor(220, 50, 47), QColor(60, 170, 60), QColor(50, 100, 230)};
    for (int axis = 0; axis < 3; ++axis) {
        m_lineProgram->setUniformValue("colour", axes[static_cast<std::size_t>(axis)]);
        // Each axis is one line of two vertices, in the order x, y, z behind the grid.
        glDrawArrays(GL_LINES, m_gridVertices + 2 * axis, 2);
    }
    m_lineVao.release();
    m_lineProgram->release();
}

void PreviewView::DrawParts() {
    const MeshLayout& layout = m_model->layout;
    m_meshProgram->bind();
    m_meshProgram->setUniformValue("viewProjection", QtViewProjection(m_camera, width(), height()));
    m_meshProgram->setUniformValue("towardsLight", Qt3(TowardsLight(m_camera)));
    // This is the texture unit, not a texture; it matches the 0 given to bind() and release()
    // below.
    m_meshProgram->setUniformValue("image", 0);
    m_meshVao.bind();

    const auto look = [this](std::size_t part) {
        return part < m_looks.size() ? m_looks[part] : PartLook::Normal;
    };
    const QColor highlight = palette().color(QPalette::Highlight);
    // Opaque parts first; dimmed ones after, see-through, without hiding what lies behind.
    for (const bool dimmedPass : {false, true}) {
        // Dimmed parts are still tested against the depth of the opaque ones but write none of
        // their own, so one dimmed part does not cut out another behind it.
        glDepthMask(dimmedPass ? GL_FALSE : GL_TRUE);
        for (std::size_t p = 0; p < layout.parts.size(); ++p) {
            const PartLook partLook = look(p);
            // The middle test leaves each visible part to exactly one pass: a dimmed part is
            // skipped while dimmedPass is false and drawn when it is true, and the other looks the
            // reverse.
            if (partLook == PartLook::Hidden || (partLook == PartLook::Dimmed) != dimmedPass ||
                layout.parts[p].corners == 0)
                continue;
            // The colour goes by the part's index in the model, so hiding one part does not
            // recolour the rest.
            const Rgb rgb = PartColour(p);
            const float alpha = dimmedPass ? kDimmedAlpha : 1.0F;
            m_meshProgram->setUniformValue("colour", QVector4D(rgb.r, rgb.g, rgb.b, alpha));
            QOpenGLTexture* texture = p < m_partTextures.size() ? m_partTextures[p] : nullptr;
            m_meshProgram->setUniformValue("textured", texture != nullptr && !m_wireframe);
            if (texture != nullptr)
                texture->bind(0);
            // The shader gets 0 for no edges, 1 for a highlighted part in the shaded view and 2
            // for wireframe. In wireframe the edges take the part's own colour unless it is
            // highlighted.
            int edges = 0;
            QColor edgeColour = highlight;
            if (m_wireframe) {
                edges = 2;
                edgeColour = QColor::fromRgbF(rgb.r, rgb.g, rgb.b);
                if (partLook == PartLook::Highlighted)
                    edgeColour = highlight;
            } else if (partLook == PartLook::Highlighted) {
                edges = 1;
            }
            m_meshProgram->setUniformValue("edges", edges);
            m_meshProgram->setUniformValue("edgeColour", edgeColour);
            // Corners lie one after another in the buffers, without an index buffer, so a part is
            // a plain range of vertices.
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(layout.parts[p].firstCorner),
                         static_cast<GLsizei>(layout.parts[p].corners));
            if (texture != nullptr)
                texture->release(0);
        }
    }
    // The mask also governs glClear: left off, it would keep the next paint from clearing the
    // depth buffer.
    glDepthMask(GL_TRUE);
    m_meshVao.release();
    m_meshProgram->release();
}

void PreviewView::DrawText(const QString& text) {
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const int margin = fontMetrics().height();
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap,
                     text);
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    // The drag is measured from here; otherwise the first move would jump by the distance from an
    // older position.
    m_lastMouse = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - m_lastMouse;
    m_lastMouse = at;
    const bool pan = (event->buttons() & Qt::MiddleButton) ||
                     ((event->buttons() & Qt::LeftButton) && (event->modifiers() & Qt::ShiftModifier));
    // Pans are measured in view heights, so 100 pixels in a view 400 high pan by 0.25. The lower
    // bound of 1 prevents a division by zero.
    const float h = static_cast<float>(std::max(height(), 1));
    if (pan)
        m_camera.Pan(-static_cast<float>(moved.x()) / h, static_cast<float>(moved.y()) / h);
    else if (event->buttons() & Qt::LeftButton)
        m_camera.Orbit(-static_cast<float>(moved.x()) * kDegreesPerPixel,
                       static_cast<float>(moved.y()) * kDegreesPerPixel);
    else
        return;
    update();
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
    m_camera.Reset();
    update();
}

void PreviewView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch reports 120 and so makes one step, the same as the plus key; finer
    // wheels give fractions, such as 30 for a quarter step.
    m_camera.Zoom(static_cast<float>(event->angleDelta().y()) / 120.0F);
    update();
}

void PreviewView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // An arrow key turns the view the way a drag in its direction does. With Shift the signs are
    // opposite to a drag: the right key pans by +0.05, while a drag to the right pans by a
    // negative amount.
    const auto turnOrPan = [&](float right, float up) {
        if (shift)
            m_camera.Pan(right * kPanPerKey, up * kPanPerKey);
        else
            m_camera.Orbit(-right * kDegreesPerKey, -up * kDegreesPerKey);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        turnOrPan(-1, 0);
        break;
    case Qt::Key_Right:
        turnOrPan(1, 0);
        break;
    case Qt::Key_Up:
        turnOrPan(0, 1);
        break;
    case Qt::Key_Down:
        turnOrPan(0, -1);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so the key counts without Shift too.
    case Qt::Key_Equal:
        m_camera.Zoom(1);
        break;
    case Qt::Key_Minus:
        m_camera.Zoom(-1);
        break;
    case Qt::Key_Home:
        m_camera.Reset();
        break;
    default:
        // The base class ignores keys it does not use, which passes them on to the parent widget.
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    update();
}

} // namespace quorvel
