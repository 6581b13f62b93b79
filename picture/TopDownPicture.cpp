/*
 * Records shapes in ground metres and turns them into SVG text or a PNG through Cairo. The
 * constructor fixes the scale and the pixel size; after that the drawing calls just append to one
 * list, and nothing is painted until svgText() or save() runs the Renderer over it. Items are
 * painted in the order of the calls, so later ones cover earlier ones. Rendering leaves the list
 * as it was, so a picture can be saved, added to and saved again. Both formats share the Renderer
 * and differ in the surface behind its context.
 */
#include "picture/TopDownPicture.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace salvo {

namespace {

// A metre of empty extent is what a single point or a straight line is given, so that the scale stays finite.
constexpr double MinimumExtent = 1.0;

struct CairoContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Cairo keeps its fonts, and fontconfig its configuration, for the life of the process, and fontconfig
// loses hold of some of it: leak checkers report that as a leak of the program's. Both are handed back
// when the program ends, once no picture is being drawn (the documented use of the two calls).
struct FontCachesAtExit {
    FontCachesAtExit() = default;
    FontCachesAtExit(const FontCachesAtExit&) = delete;
    FontCachesAtExit& operator=(const FontCachesAtExit&) = delete;
    // Cairo lets go first, since its cached fonts can still hold fontconfig objects, which FcFini
    // then releases.
    ~FontCachesAtExit() {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

void releaseFontCachesAtExit() {
    // A function-local static is built on the first call alone, so later calls cost nothing and a
    // program that draws no picture registers no clean-up.
    static const FontCachesAtExit release;
}

void setColour(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

bool shows(const Rgba& c) {
    return c.a > 0.0;
}

// Fills and outlines the current path as the style says, and clears it.
void paintPath(cairo_t* cr, const PlanStyle& style) {
    if (shows(style.fill)) {
        setColour(cr, style.fill);
        // The path is kept for the outline, which comes second so that the fill does not cover the
        // inner half of the line.
        cairo_fill_preserve(cr);
    }
    if (shows(style.stroke) && style.lineWidth > 0.0) {
        setColour(cr, style.stroke);
        cairo_set_line_width(cr, style.lineWidth);
        if (style.dashed) {
            // The round caps set in drawAll add half a line width to both ends of a dash: at width
            // 2 the pattern is 8 on and 6 off, but shows as 10 on and 4 off.
            const double dashes[] = {4.0 * style.lineWidth, 3.0 * style.lineWidth};
            cairo_set_dash(cr, dashes, 2, 0.0);
        } else {
            // The dash pattern stays set on the context, so without this a solid outline after a
            // dashed one would come out dashed.
            cairo_set_dash(cr, nullptr, 0, 0.0);
        }
        cairo_stroke_preserve(cr);
    }
    // The preserving calls above leave the path in place; it would otherwise become part of the
    // next item.
    cairo_new_path(cr);
}

// Cairo hands the document over in pieces, in order and without a terminating zero, so each is
// appended by its length. The closure is the string given when the surface was created.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo names each surface of an SVG document after a counter shared by the whole process, so the second
// picture a program draws would differ from the first in its ids alone. Renumbers them in order of first
// appearance, which depends on the picture only.
std::string numberSurfacesInOrder(const std::string& svg) {
    static constexpr std::string_view Prefix = "surface";
    std::vector<std::string> seen;
    std::string out;
    out.reserve(svg.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t found = svg.find(Prefix, at);
        if (found == std::string::npos) {
            out.append(svg, at, std::string::npos);
            return out;
        }
        std::size_t digitsEnd = found + Prefix.size();
        // The cast matters: std::isdigit is undefined for negative values, which a plain char can
        // hold.
        while (digitsEnd < svg.size() && std::isdigit(static_cast<unsigned char>(svg[digitsEnd])) != 0) {
            ++digitsEnd;
        }
        out.append(svg, at, found + Prefix.size() - at);
        // The word without digits after it is copied unchanged.
        if (digitsEnd > found + Prefix.size()) {
            const std::string number = svg.substr(found + Prefix.size(), digitsEnd - found - Prefix.size());
            auto known = std::find(seen.begin(), seen.end(), number);
            if (known == seen.end()) {
                seen.push_back(number);
                // push_back may have moved the elements, so the iterator is taken anew.
                known = seen.end() - 1;
            }
            // The new number is the place in `seen`, counted from 1: surface7, surface9, surface7
            // become surface1, surface2, surface1.
            out += std::to_string(known - seen.begin() + 1);
        }
        at = digitsEnd;
    }
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// The visitor for Item: it needs one call operator for each alternative, or std::visit does not
// compile. It borrows the picture and the context for a single drawAll. Context state carries over
// from item to item, so each operator sets its own colours and must leave no path behind.
struct TopDownPicture::Renderer {
    const TopDownPicture& picture;
    cairo_t* cr;

    void operator()(const Shape& shape) const {
        if (shape.points.empty()) {
            return;
        }
        bool first = true;
        for (const PlanPoint& ground : shape.points) {
            const PixelPoint p = picture.toPixels(ground);
            if (first) {
                cairo_move_to(cr, p.x, p.y);
                first = false;
            } else {
                cairo_line_to(cr, p.x, p.y);
            }
        }
        if (shape.closed) {
            // Closing joins the last corner to the first with a proper line join instead of two
            // line ends.
            cairo_close_path(cr);
            paintPath(cr, shape.style);
        } else {
            PlanStyle open = shape.style;
            // Cairo closes open paths by itself when filling, so the fill is switched off, in a
            // copy that leaves the stored style alone.
            open.fill.a = 0.0;
            paintPath(cr, open);
        }
    }

    void operator()(const Circle& circle) const {
        const PixelPoint c = picture.toPixels(circle.centre);
        const double r = circle.radius * picture.scale_;
        if (!circle.sector) {
            // cairo_arc draws a line from any current point to the start of the arc; a new
            // sub-path rules that out.
            cairo_new_sub_path(cr);
            cairo_arc(cr, c.x, c.y, r, 0.0, 2.0 * std::numbers::pi);
            cairo_close_path(cr);
            paintPath(cr, circle.style);
            return;
        }
        // z runs up the page and pixel rows down it, so counter-clockwise on the ground is clockwise on the
        // page: the angles change sign.
        cairo_move_to(cr, c.x, c.y);
        // Starting at the centre makes Cairo add the first straight side, and closing the path
        // adds the second. Cairo lowers the end angle by full turns until it is below the start,
        // so a wedge from 3 to -3 radians runs from -3 to 3 - 2π, about -3.28: a narrow sector
        // across the -x axis.
        cairo_arc_negative(cr, c.x, c.y, r, -circle.fromRadians, -circle.toRadians);
        cairo_close_path(cr);
        paintPath(cr, circle.style);
    }

    void operator()(const Arrow& arrow) const {
        const PixelPoint tail = picture.toPixels(arrow.tail);
        const PixelPoint head = picture.toPixels(arrow.head);
        PlanStyle shaft = arrow.style;
        shaft.fill.a = 0.0;
        cairo_move_to(cr, tail.x, tail.y);
        cairo_line_to(cr, head.x, head.y);
        paintPath(cr, shaft);
        const double dx = head.x - tail.x;
        const double dy = head.y - tail.y;
        const double length = std::hypot(dx, dy);
        // Without a length there is no direction, and the divisions below would be by zero.
        if (length <= 0.0 || arrow.headPixels <= 0.0) {
            return;
        }
        const double ux = dx / length;
        const double uy = dy / length;
        // The head is a triangle with its tip on the head point, as wide as it is long. For an
        // arrow pointing right with headPixels 8, the other corners lie 8 pixels left of the tip,
        // 4 below and 4 above it.
        const double back = arrow.headPixels;
        const double side = arrow.headPixels * 0.5;
        cairo_move_to(cr, head.x, head.y);
        cairo_line_to(cr, head.x - ux * back - uy * side, head.y - uy * back + ux * side);
        cairo_line_to(cr, head.x - ux * back + uy * side, head.y - uy * back - ux * side);
        cairo_close_path(cr);
        setColour(cr, arrow.style.stroke);
        cairo_fill(cr);
    }

    void operator()(const Label& label) const {
        const PixelPoint at = picture.toPixels(label.at);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, label.sizePixels);
        setColour(cr, label.colour);
        cairo_move_to(cr, at.x, at.y);
        cairo_show_text(cr, label.text.c_str());
        // Showing text leaves the current point at its end, which must not carry over into the
        // next item.
        cairo_new_path(cr);
    }

    void drawAll() const {
        releaseFontCachesAtExit();
        setColour(cr, picture.background_);
        cairo_paint(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const Item& item : picture.items_) {
            std::visit(*this, item);
        }
    }
};

// Fits the longer span into the pixels inside the margins and uses the same scale for both axes.
// With the default sizes, bounds of 122 by 61 metres give 976 / 122 = 8 pixels per metre and a
// picture of 1024 by 536.
TopDownPicture::TopDownPicture(PlanBounds bounds, int longSidePixels, int marginPixels, Rgba background)
    : bounds_(bounds), margin_(marginPixels), background_(background) {
    // Tested separately because comparisons with NaN are false and would let it through below. An
    // extent to which no point was added is finite, but fails as inside out.
    const bool finite = std::isfinite(bounds.minX) && std::isfinite(bounds.minZ) &&
                        std::isfinite(bounds.maxX) && std::isfinite(bounds.maxZ);
    if (!finite || bounds.maxX < bounds.minX || bounds.maxZ < bounds.minZ) {
        throw std::invalid_argument("picture bounds must be finite, with each minimum at most its maximum");
    }
    if (marginPixels < 0 || longSidePixels - 2 * marginPixels < 16) {
        throw std::invalid_argument("a picture needs at least 16 pixels inside its margins");
    }
    // The pointers reach into the stored bounds_, so everything after this must read those and not
    // the parameter. Each axis is widened about its middle: 5 to 5 becomes 4.5 to 5.5.
    for (auto [low, high] :
         {std::pair{&bounds_.minX, &bounds_.maxX}, std::pair{&bounds_.minZ, &bounds_.maxZ}}) {
        if (*high - *low < MinimumExtent) {
            const double middle = (*low + *high) / 2.0;
            *low = middle - MinimumExtent / 2.0;
            *high = middle + MinimumExtent / 2.0;
        }
    }
    const double spanX = bounds_.maxX - bounds_.minX;
    const double spanZ = bounds_.maxZ - bounds_.minZ;
    scale_ = static_cast<double>(longSidePixels - 2 * marginPixels) / std::max(spanX, spanZ);
    // Rounding up keeps a last partial pixel inside the picture.
    width_ = static_cast<int>(std::ceil(spanX * scale_)) + 2 * marginPixels;
    height_ = static_cast<int>(std::ceil(spanZ * scale_)) + 2 * marginPixels;
}

// Rows are counted down from maxZ, which lands on the top margin. Points outside the bounds are
// not clamped and give places in the margin or beyond the picture.
PixelPoint TopDownPicture::toPixels(PlanPoint ground) const {
    return {margin_ + (ground.x - bounds_.minX) * scale_, margin_ + (bounds_.maxZ - ground.z) * scale_};
}

void TopDownPicture::polygon(std::vector<PlanPoint> corners, const PlanStyle& style) {
    items_.emplace_back(Shape{std::move(corners), true, style});
}

void TopDownPicture::polyline(std::vector<PlanPoint> points, const PlanStyle& style) {
    items_.emplace_back(Shape{std::move(points), false, style});
}

void TopDownPicture::line(PlanPoint from, PlanPoint to, const PlanStyle& style) {
    polyline({from, to}, style);
}

void TopDownPicture::circle(PlanPoint centre, double radiusMetres, const PlanStyle& style) {
    // The angles are not read while `sector` is false.
    items_.emplace_back(Circle{centre, radiusMetres, 0.0, 0.0, false, style});
}

void TopDownPicture::wedge(PlanPoint centre, double radiusMetres, double fromRadians, double toRadians,
                           const PlanStyle& style) {
    items_.emplace_back(Circle{centre, radiusMetres, fromRadians, toRadians, true, style});
}

void TopDownPicture::arrow(PlanPoint tail, PlanPoint head, const PlanStyle& style, double headPixels) {
    items_.emplace_back(Arrow{tail, head, style, headPixels});
}

void TopDownPicture::label(PlanPoint at, std::string text, Rgba colour, double sizePixels) {
    items_.emplace_back(Label{at, std::move(text), colour, sizePixels});
}

std::string TopDownPicture::svgText() const {
    std::string svg;
    {
        // The string is declared outside this block because the surface writes into it until it is
        // finished.
        const CairoSurface surface(
            cairo_svg_surface_create_for_stream(appendToString, &svg, width_, height_));
        cairo_svg_surface_restrict_to_version(surface.get(), CAIRO_SVG_VERSION_1_1);
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
        {
            const CairoContext context(cairo_create(surface.get()));
            Renderer{*this, context.get()}.drawAll();
        }
        // The document is written out when the surface finishes.
        cairo_surface_finish(surface.get());
    }
    // Renumbering needs the complete text, so it waits until the surface is finished.
    return numberSurfacesInOrder(svg);
}

// `problem` is written on failure only; on success it keeps what it held.
bool TopDownPicture::save(const std::filesystem::path& path, std::string& problem) const {
    const std::string extension = lowerCase(path.extension().string());
    if (extension == ".svg") {
        const std::string svg = svgText();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
        // Closing flushes the buffer, so the test after it also catches a late write error, as
        // well as a file that did not open.
        out.close();
        if (!out) {
            problem = "cannot write " + path.string();
            return false;
        }
        return true;
    }
    if (extension == ".png") {
        const CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
        {
            const CairoContext context(cairo_create(surface.get()));
            Renderer{*this, context.get()}.drawAll();
        }
        // Cairo reports a failed surface through its status rather than a null pointer, so an
        // image that could not be created also ends up as an error here.
        const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.string().c_str());
        if (status != CAIRO_STATUS_SUCCESS) {
            problem = "cannot write " + path.string() + ": " + cairo_status_to_string(status);
            return false;
        }
        return true;
    }
    problem = "a picture is saved as .svg or .png, not '" + path.extension().string() + "': " + path.string();
    return false;
}

}  // namespace salvo
