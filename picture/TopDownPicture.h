#pragma once
// A top-down picture of a level in world metres, for reviewers and debugging: x runs to the right, z up the
// page, fitted to the bounds given with a margin in pixels. Shapes are kept as they are drawn and rendered
// by Cairo when saved, as SVG (a text file that diffs from run to run: no dates, ids numbered in order) or
// as PNG.
//
// Sizes of lines, arrow heads and text are in pixels, so that they read the same however large the level;
// positions and radii are in metres.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace salvo {

// A colour, each channel from 0 to 1; a = 0 is fully transparent.
struct Rgba {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

// A point on the ground plane, in metres.
struct PlanPoint {
    double x = 0.0;
    double z = 0.0;
};

// A place in the picture, in pixels from its top left corner (y runs down).
struct PixelPoint {
    double x = 0.0;
    double y = 0.0;
};

// The part of the ground plane to show, in metres.
struct PlanBounds {
    double minX = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxZ = 0.0;
};

// The bounds of the points added so far: a picture's ground, or a shape's box to test against it.
struct PlanExtent {
    PlanBounds bounds{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};

    void add(PlanPoint p) {
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.minZ = std::min(bounds.minZ, p.z);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.maxZ = std::max(bounds.maxZ, p.z);
    }
    // The bounds grown by `margin` metres on every side.
    PlanBounds grown(double margin) const {
        return {bounds.minX - margin, bounds.minZ - margin, bounds.maxX + margin, bounds.maxZ + margin};
    }
    bool meets(const PlanBounds& other) const {
        return bounds.maxX >= other.minX && bounds.minX <= other.maxX && bounds.maxZ >= other.minZ &&
               bounds.minZ <= other.maxZ;
    }
};

// How a shape is drawn: a fill (none when its alpha is 0) and an outline (none when its alpha or width is 0).
struct PlanStyle {
    Rgba fill{0.0, 0.0, 0.0, 0.0};
    Rgba stroke{0.0, 0.0, 0.0, 1.0};
    double lineWidth = 1.0;  // pixels
    bool dashed = false;
};

class TopDownPicture {
  public:
    // The longer side of the bounds gets `longSidePixels` less twice the margin. Bounds that are not finite
    // or are inside out throw std::invalid_argument; an empty extent (a single point or line) is widened to 1
    // m.
    explicit TopDownPicture(PlanBounds bounds, int longSidePixels = 1024, int marginPixels = 24,
                            Rgba background = {1.0, 1.0, 1.0, 1.0});

    int width() const { return width_; }
    int height() const { return height_; }
    double pixelsPerMetre() const { return scale_; }
    // Where a point of the ground lands in the picture.
    PixelPoint toPixels(PlanPoint ground) const;

    // A closed outline through the corners.
    void polygon(std::vector<PlanPoint> corners, const PlanStyle& style);
    // An open line through the points; the style's fill is not used.
    void polyline(std::vector<PlanPoint> points, const PlanStyle& style);
    void line(PlanPoint from, PlanPoint to, const PlanStyle& style);
    void circle(PlanPoint centre, double radiusMetres, const PlanStyle& style);
    // A sector of a circle, from one direction to the other counter-clockwise as drawn (x right, z up), in
    // radians from the +x axis: a view cone or a blind zone.
    void wedge(PlanPoint centre, double radiusMetres, double fromRadians, double toRadians,
               const PlanStyle& style);
    // A line from tail to head with a filled head in the stroke's colour.
    void arrow(PlanPoint tail, PlanPoint head, const PlanStyle& style, double headPixels = 8.0);
    // Text whose left end of the base line is at the point.
    void label(PlanPoint at, std::string text, Rgba colour, double sizePixels = 11.0);

    // Writes the picture as SVG (".svg") or PNG (".png"), by the path's extension in any letter case. False
    // with the reason in `problem` for any other extension, or when the file cannot be written.
    bool save(const std::filesystem::path& path, std::string& problem) const;
    // The SVG text save() writes.
    std::string svgText() const;

  private:
    struct Shape {
        std::vector<PlanPoint> points;  // metres
        bool closed = false;
        PlanStyle style;
    };
    struct Circle {
        PlanPoint centre;
        double radius = 0.0;
        double fromRadians = 0.0;
        double toRadians = 0.0;
        bool sector = false;
        PlanStyle style;
    };
    struct Arrow {
        PlanPoint tail;
        PlanPoint head;
        PlanStyle style;
        double headPixels = 0.0;
    };
    struct Label {
        PlanPoint at;
        std::string text;
        Rgba colour;
        double sizePixels = 0.0;
    };
    using Item = std::variant<Shape, Circle, Arrow, Label>;

    struct Renderer;  // draws the items on a Cairo context (TopDownPicture.cpp)

    PlanBounds bounds_;
    double scale_ = 1.0;  // pixels per metre
    int margin_ = 0;
    int width_ = 0;
    int height_ = 0;
    Rgba background_;
    std::vector<Item> items_;
};

}  // namespace salvo
