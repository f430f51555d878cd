// The main window with its Preview window open, on a display with OpenGL, and models with
// real geometry to look at.
#pragma once

#include <QImage>

#include "preview/geometry.h"
#include "tests/ui/ui_fixture.h"
#include "viewer/preview_window.h"

namespace quorvel::test {

// One part of a model written for a test.
struct Part {
    std::string name;
    std::string texture;
    std::vector<std::vector<SmfVertex>> frames;
    std::vector<SmfFace> faces;
};

// A square of side 2 facing +z around centre, as two faces; frame f lies 0.5·f further along
// x. Vertices past the fourth are left at the centre and used by no face.
Part Quad(const std::string& name, Vec3 centre = {}, int frames = 1, int vertices = 4,
          const std::string& texture = "");

class PreviewTest : public WindowTest {
protected:
    PreviewTest();

    // Writes a v4a model of these parts into the test's folder; gives its path.
    std::string Write(const std::string& name, const std::vector<Part>& parts);

    void OpenPreview();
    PreviewWindow* Preview() const { return qobject_cast<PreviewWindow*>(window->Preview()); }
    // Waits until the preview shows what the main window asked for, and gives its picture.
    QImage Settled();

    QColor Background() const;
    static QColor Centre(const QImage& image) {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // The point a third (k = 1) or two thirds (k = 2) across the middle row.
    static QPoint Third(const QImage& image, int k) { return {image.width() * k / 3, image.height() / 2}; }
    // Empty when every pixel outside the middle third of the rows is the background; else
    // where one is not.
    std::string OnlyBackgroundOutsideTheMiddle(const QImage& image) const;
    int ForegroundPixels(const QImage& image) const;
    std::string Status() const;
};

} // namespace quorvel::test
