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

namespace quorvel {

namespace {

enum Attribute : GLuint { kPosition = 0, kNormal = 1, kTexCoord = 2 };

// Both shaders run on OpenGL 3.3 core and on OpenGL ES 3.0; only the first lines differ.
constexpr const char* kMeshVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 texCoord;
uniform mat4 viewProjection;
out vec3 vNormal;
out vec2 vTexCoord;
out vec3 vCorner;
void main() {
    // The arrays hold three corners for every triangle, so the corner's place in its
    // triangle gives the distances to the edges that the wireframe needs.
    int k = gl_VertexID % 3;
    vCorner = vec3(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
    vNormal = normal;
    vTexCoord = texCoord;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vTexCoord;
in vec3 vCorner;
uniform vec4 colour;
uniform bool textured;
uniform sampler2D image;
uniform vec3 towardsLight;
uniform int edges; // 0 none, 1 over the shading, 2 edges alone
uniform vec4 edgeColour;
out vec4 fragColour;
void main() {
    float length = length(vNormal);
    vec3 n = length > 0.0 ? vNormal / length : vec3(0.0, 0.0, 1.0);
    // Lit from both sides: a model's faces need not all turn the same way.
    float light = 0.3 + 0.7 * abs(dot(n, towardsLight));
    vec3 base = textured ? texture(image, vTexCoord).rgb : colour.rgb;
    vec4 shaded = vec4(base * light, colour.a);
    if (edges == 0) {
        fragColour = shaded;
        return;
    }
    // The same for every fragment of a draw, so the derivative is defined here.
    float nearest = min(min(vCorner.x, vCorner.y), vCorner.z);
    float edge = 1.0 - smoothstep(0.0, 1.5 * fwidth(nearest), nearest);
    if (edges == 2) {
        if (edge < 0.05)
            discard;
        fragColour = vec4(edgeColour.rgb, edge * colour.a);
    } else {
        fragColour = mix(shaded, vec4(edgeColour.rgb, 1.0), edge);
    }
}
)";

constexpr const char* kLineVertex = R"(
in vec3 position;
uniform mat4 viewProjection;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

constexpr const char* kLineFragment = R"(
uniform vec4 colour;
out vec4 fragColour;
void main() {
    fragColour = colour;
}
)";

QByteArray Source(bool es, const char* body) {
    return QByteArray(es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
}

QVector3D Qt3(Vec3 v) {
    return {v.x, v.y, v.z};
}

QColor Mix(const QColor& a, const QColor& b, float t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Degrees the view turns for a pixel of mouse travel, and for an arrow key.
constexpr float kDegreesPerPixel = 0.4F;
constexpr float kDegreesPerKey = 5.0F;
// How much of the view's height an arrow key pans.
constexpr float kPanPerKey = 0.05F;
constexpr float kDimmedAlpha = 0.18F;

} // namespace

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
    ReleaseGl();
}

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

void PreviewView::SetModel(std::shared_ptr<const PreparedModel> model, FrameArrays frame) {
    m_model = std::move(model);
    m_frame = std::move(frame);
    m_emptyText.clear();
    m_camera.Fit(m_model->layout.bounds);
    m_modelPending = true;
    m_framePending = false;
    update();
}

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

void PreviewView::SetLooks(std::vector<PartLook> looks) {
    m_looks = std::move(looks);
    update();
}

void PreviewView::SetWireframe(bool on) {
    m_wireframe = on;
    update();
}

void PreviewView::initializeGL() {
    initializeOpenGLFunctions();
    // The context goes when the window moves to another screen or closes; its buffers with it.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &PreviewView::ReleaseGl,
            Qt::UniqueConnection);
    const QSurfaceFormat format = context()->format();
    m_es = context()->isOpenGLES();
    m_renderer = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const bool enough = m_es ? format.majorVersion() >= 3
                             : std::pair(format.majorVersion(), format.minorVersion()) >= std::pair(3, 3);
    m_usable = enough && BuildPrograms();
    if (!m_usable)
        return;
    m_meshVao.create();
    m_lineVao.create();
    m_modelPending = true;
}

bool PreviewView::BuildPrograms() {
    m_meshProgram = std::make_unique<QOpenGLShaderProgram>();
    m_lineProgram = std::make_unique<QOpenGLShaderProgram>();
    for (auto& [program, vertex, fragment] : {std::tuple{m_meshProgram.get(), kMeshVertex, kMeshFragment},
                                              std::tuple{m_lineProgram.get(), kLineVertex, kLineFragment}}) {
        if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, Source(m_es, vertex)) ||
            !program->addShaderFromSourceCode(QOpenGLShader::Fragment, Source(m_es, fragment)))
            return false;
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

void PreviewView::ReleaseGl() {
    if (!m_meshProgram && !m_meshVao.isCreated())
        return;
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

void PreviewView::UploadModel() {
    m_modelPending = false;
    m_framePending = false;
    m_textures.clear();
    m_partTextures.clear();
    m_gridVertices = 0;
    if (m_model == nullptr) {
        for (QOpenGLBuffer* buffer : {&m_positions, &m_normals, &m_texCoords, &m_lines})
            buffer->destroy();
        return;
    }
    ++m_modelUploads;

    const auto upload = [](QOpenGLBuffer& buffer, const auto& values, QOpenGLBuffer::UsagePattern usage,
                           GLuint attribute, int size, QOpenGLExtraFunctions* gl) {
        if (!buffer.isCreated())
            buffer.create();
        buffer.setUsagePattern(usage);
        buffer.bind();
        buffer.allocate(values.data(), static_cast<int>(values.size() * sizeof(float)));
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
    m_gridVertices = static_cast<int>(lines.size() / 3);
    lines.insert(lines.end(), m_model->ground.axes.begin(), m_model->ground.axes.end());
    m_lineVao.bind();
    upload(m_lines, lines, QOpenGLBuffer::StaticDraw, kPosition, 3, this);
    m_lineVao.release();

    // Parts that name the same picture share one texture.
    std::map<qint64, QOpenGLTexture*> made;
    m_partTextures.assign(m_model->textures.size(), nullptr);
    for (std::size_t p = 0; p < m_model->textures.size(); ++p) {
        const QImage& image = m_model->textures[p];
        if (image.isNull())
            continue;
        QOpenGLTexture*& texture = made[image.cacheKey()];
        if (texture == nullptr) {
            auto& owned = m_textures.emplace_back(std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D));
            texture = owned.get();
            texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
            texture->setSize(image.width(), image.height());
            texture->setMipLevels(texture->maximumMipLevels());
            texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
            texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, image.constBits());
            texture->generateMipMaps();
            texture->setMinMagFilters(QOpenGLTexture::LinearMipMapLinear, QOpenGLTexture::Linear);
            texture->setWrapMode(QOpenGLTexture::Repeat);
        }
        m_partTextures[p] = texture;
    }
}

void PreviewView::UploadFrame() {
    m_framePending = false;
    ++m_frameUploads;
    for (auto [buffer, values] :
         {std::pair{&m_positions, &m_frame.positions}, std::pair{&m_normals, &m_frame.normals}}) {
        buffer->bind();
        buffer->write(0, values->data(), static_cast<int>(values->size() * sizeof(float)));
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
    DrawLines();
    DrawParts();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

namespace {

QMatrix4x4 ViewProjection(const OrbitCamera& camera, int width, int height) {
    QMatrix4x4 matrix;
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0F;
    matrix.perspective(OrbitCamera::kFieldOfView, aspect, camera.Near(), camera.Far());
    matrix.lookAt(Qt3(camera.Eye()), Qt3(camera.Target()), Qt3(camera.Up()));
    return matrix;
}

} // namespace

void PreviewView::DrawLines() {
    const QMatrix4x4 viewProjection = ViewProjection(m_camera, width(), height());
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
        glDrawArrays(GL_LINES, m_gridVertices + 2 * axis, 2);
    }
    m_lineVao.release();
    m_lineProgram->release();
}

void PreviewView::DrawParts() {
    const MeshLayout& layout = m_model->layout;
    m_meshProgram->bind();
    m_meshProgram->setUniformValue("viewProjection", ViewProjection(m_camera, width(), height()));
    // A light a little above and to the left of the eye shows the model's shape best.
    const Vec3 back = m_camera.Eye() - m_camera.Target();
    const Vec3 side = Cross(m_camera.Up(), back);
    const Vec3 light = back * (1.0F / std::max(Length(back), 1e-30F)) + m_camera.Up() * 0.5F -
                       side * (0.3F / std::max(Length(side), 1e-30F));
    m_meshProgram->setUniformValue("towardsLight", Qt3(light * (1.0F / Length(light))));
    m_meshProgram->setUniformValue("image", 0);
    m_meshVao.bind();

    const auto look = [this](std::size_t part) {
        return part < m_looks.size() ? m_looks[part] : PartLook::Normal;
    };
    const QColor highlight = palette().color(QPalette::Highlight);
    // Opaque parts first; dimmed ones after, see-through, without hiding what lies behind.
    for (const bool dimmedPass : {false, true}) {
        glDepthMask(dimmedPass ? GL_FALSE : GL_TRUE);
        for (std::size_t p = 0; p < layout.parts.size(); ++p) {
            const PartLook partLook = look(p);
            if (partLook == PartLook::Hidden || (partLook == PartLook::Dimmed) != dimmedPass ||
                layout.parts[p].corners == 0)
                continue;
            const Rgb rgb = PartColour(p);
            const float alpha = dimmedPass ? kDimmedAlpha : 1.0F;
            m_meshProgram->setUniformValue("colour", QVector4D(rgb.r, rgb.g, rgb.b, alpha));
            QOpenGLTexture* texture = p < m_partTextures.size() ? m_partTextures[p] : nullptr;
            m_meshProgram->setUniformValue("textured", texture != nullptr && !m_wireframe);
            if (texture != nullptr)
                texture->bind(0);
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
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(layout.parts[p].firstCorner),
                         static_cast<GLsizei>(layout.parts[p].corners));
            if (texture != nullptr)
                texture->release(0);
        }
    }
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
    m_lastMouse = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - m_lastMouse;
    m_lastMouse = at;
    const bool pan = (event->buttons() & Qt::MiddleButton) ||
                     ((event->buttons() & Qt::LeftButton) && (event->modifiers() & Qt::ShiftModifier));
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
    m_camera.Zoom(static_cast<float>(event->angleDelta().y()) / 120.0F);
    update();
}

void PreviewView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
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
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    update();
}

} // namespace quorvel
