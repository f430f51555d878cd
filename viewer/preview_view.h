// The 3D view of the Preview window: uploads the arrays the core prepared and draws them
// with a small shader program (OpenGL 3.3 core, or OpenGL ES 3.0), with the ground grid, the
// axes and the camera the mouse and keys move.
#pragma once

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <memory>
#include <vector>

#include "model/records.h"
#include "preview/camera.h"
#include "preview/ground.h"
#include "preview/mesh.h"

namespace quorvel {

// What the window says where it cannot draw.
inline constexpr const char* kNoOpenGl =
    "3D drawing needs OpenGL 3.3 or OpenGL ES 3.0, which this display does not offer.";

// How a part is drawn.
enum class PartLook { Normal, Highlighted, Dimmed, Hidden };

// What the core made of a model, with the texture images read from beside it: the same
// for every frame, and never changed once made, so a worker thread may hold it too.
struct PreparedModel {
    std::shared_ptr<const SmfModel> model;
    MeshLayout layout;
    GroundLines ground;
    std::vector<QImage> textures; // for each part, RGBA; a null image draws the part's colour
};

class PreviewView final : public QOpenGLWidget, protected QOpenGLExtraFunctions {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent);
    ~PreviewView() override;

    // The surface the view asks for; a context of this format must be possible to make one.
    static QSurfaceFormat Format();

    // A new model with its first frame to show: everything is uploaded, the camera fits it.
    void SetModel(std::shared_ptr<const PreparedModel> model, FrameArrays frame);
    // Another frame of the same model: only positions and normals are uploaded.
    void SetFrame(FrameArrays frame);
    // Nothing to draw but the background and this text.
    void SetEmpty(const QString& text);
    // How each part is drawn, by part index; parts past the end are drawn normally.
    void SetLooks(std::vector<PartLook> looks);
    void SetWireframe(bool on);

    bool HasModel() const { return m_model != nullptr; }
    int ShownFrame() const { return m_frame.frame; }
    const OrbitCamera& Camera() const { return m_camera; }
    // How often everything, and how often only a frame's positions and normals, went up.
    int ModelUploads() const { return m_modelUploads; }
    int FrameUploads() const { return m_frameUploads; }
    // False when the context has no OpenGL 3.3 or ES 3.0, or the shaders could not be made.
    bool Usable() const { return m_usable; }
    // The OpenGL renderer's name, once the view was first drawn.
    QString Renderer() const { return m_renderer; }

protected:
    void initializeGL() override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReleaseGl();
    bool BuildPrograms();
    void UploadModel();
    void UploadFrame();
    void DrawScene();
    void DrawLines();
    void DrawParts();
    void DrawText(const QString& text);

    std::shared_ptr<const PreparedModel> m_model;
    FrameArrays m_frame;
    std::vector<PartLook> m_looks;
    QString m_emptyText;
    bool m_wireframe = false;
    OrbitCamera m_camera;

    // What paintGL still has to upload.
    bool m_modelPending = false;
    bool m_framePending = false;
    int m_modelUploads = 0;
    int m_frameUploads = 0;

    bool m_usable = false;
    bool m_es = false;
    QString m_renderer;
    std::unique_ptr<QOpenGLShaderProgram> m_meshProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_lineProgram;
    QOpenGLVertexArrayObject m_meshVao;
    QOpenGLVertexArrayObject m_lineVao;
    QOpenGLBuffer m_positions{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_normals{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_texCoords{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_lines{QOpenGLBuffer::VertexBuffer};
    std::vector<std::unique_ptr<QOpenGLTexture>> m_textures; // one for each picture
    std::vector<QOpenGLTexture*> m_partTextures;             // by part; null for none
    int m_gridVertices = 0;

    QPoint m_lastMouse;
};

} // namespace quorvel
