/*
 * Draws shapes given in ground metres onto a page in pixels and checks the mapping, the PNG
 * pixels, the SVG text and the refusals. The page has x to the right and z upwards, while pixel
 * rows count downwards, so the vertical direction is flipped. Saved PNG files are read back
 * through Cairo and sampled at points that the picture's own toPixels gives. Each test writes into
 * its own temporary folder, made before it and removed after it.
 */
#include "picture/TopDownPicture.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

namespace salvo {
namespace {

namespace fs = std::filesystem;

// Colour parts run from 0 to 1, in the order red, green, blue, alpha.
constexpr Rgba Red{1.0, 0.0, 0.0, 1.0};
constexpr Rgba Blue{0.0, 0.0, 1.0, 1.0};

// Colour parts from 0 to 255 as read from a file, compared as whole numbers.
struct PixelColour {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const PixelColour&, const PixelColour&) = default;
};

// GoogleTest prints failing values through this operator. It finds it by argument type, so the
// operator has to stay in the namespace of PixelColour.
std::ostream& operator<<(std::ostream& out, const PixelColour& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A saved PNG read back by Cairo.
class PngImage {
  public:
    explicit PngImage(const fs::path& path)
        : surface_(cairo_image_surface_create_from_png(path.string().c_str()), cairo_surface_destroy) {}

    // Cairo reports a failed read through the status of the surface it returns, not through a null
    // pointer. Check this before reading pixels, since a failed surface has no data.
    bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }

    // Opaque pixels only: ARGB32 is premultiplied, which is the colour itself at full alpha.
    PixelColour at(PixelPoint p) const {
        // Cairo asks for a flush before its pixel memory is read directly.
        cairo_surface_flush(surface_.get());
        // Rows lie a stride apart, which may be more than the width times four bytes. The point is
        // cut down to whole pixels and is not checked, so it must lie inside the image.
        const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                                   static_cast<int>(p.y) * cairo_image_surface_get_stride(surface_.get());
        // Read as one 32-bit word in the machine's own byte order, so the shifts hold on any
        // machine: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
        const auto pixel = reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(p.x)];
        return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                static_cast<int>(pixel & 0xff)};
    }

  private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

class TopDownPictureTest : public ::testing::Test {
  protected:
    // The test name and the process id keep tests that run at the same time out of each other's
    // folders.
    fs::path folder_ =
        fs::path(::testing::TempDir()) /
        ("salvo_picture_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(folder_); }
    void TearDown() override { fs::remove_all(folder_); }
};

TEST_F(TopDownPictureTest, FitsTheBoundsWithXToTheRightAndZUpThePage) {
    // 20 m by 10 m in 1000 pixels less two 50-pixel margins: 45 pixels a metre.
    const TopDownPicture picture({-10.0, 0.0, 10.0, 10.0}, 1000, 50);
    EXPECT_DOUBLE_EQ(picture.pixelsPerMetre(), 45.0);
    EXPECT_EQ(picture.width(), 1000);
    // The height follows from the scale: 10 m * 45 + 2 * 50 = 550. The lowest z therefore lies at
    // 550 - 50 = 500 and the highest at 50.
    EXPECT_EQ(picture.height(), 550);
    const PixelPoint lowLeft = picture.toPixels({-10.0, 0.0});
    const PixelPoint highRight = picture.toPixels({10.0, 10.0});
    EXPECT_DOUBLE_EQ(lowLeft.x, 50.0);
    EXPECT_DOUBLE_EQ(lowLeft.y, 500.0);
    EXPECT_DOUBLE_EQ(highRight.x, 950.0);
    EXPECT_DOUBLE_EQ(highRight.y, 50.0);
}

TEST_F(TopDownPictureTest, WidensAnEmptyExtentAndRefusesBoundsThatAreNotAnArea) {
    // Bounds without any extent would leave nothing to divide the width by. They are widened
    // evenly on both sides, so the point lands in the middle, at 100 of 200.
    const TopDownPicture point({3.0, 4.0, 3.0, 4.0}, 200, 10);
    EXPECT_EQ(point.width(), 200);
    EXPECT_EQ(point.height(), 200);
    EXPECT_DOUBLE_EQ(point.toPixels({3.0, 4.0}).x, 100.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The order is low x, low z, high x, high z. The cases are x reversed, z reversed, a part that
    // is not a number, and an endless one.
    for (const PlanBounds bad :
         {PlanBounds{1.0, 0.0, 0.0, 1.0}, PlanBounds{0.0, 1.0, 1.0, 0.0}, PlanBounds{nan, 0.0, 1.0, 1.0},
          PlanBounds{0.0, 0.0, 1.0, std::numeric_limits<double>::infinity()}}) {
        EXPECT_THROW(TopDownPicture(bad, 200, 10), std::invalid_argument);
    }
    // The bounds are fine here; the two margins leave just 10 of the 30 pixels, which is refused.
    EXPECT_THROW(TopDownPicture({0.0, 0.0, 1.0, 1.0}, 30, 10), std::invalid_argument);
}

TEST_F(TopDownPictureTest, PngShowsShapesWhereTheGroundPutsThem) {
    TopDownPicture picture({0.0, 0.0, 10.0, 10.0}, 220, 10);  // 20 pixels a metre
    picture.polygon({{1.0, 1.0}, {4.0, 1.0}, {4.0, 4.0}, {1.0, 4.0}}, {.fill = Red, .stroke = Red});
    // A quarter from +x to +z: the upper right of its centre on the page.
    picture.wedge({7.0, 7.0}, 2.0, 0.0, std::numbers::pi / 2.0, {.fill = Blue, .stroke = {0, 0, 0, 0}});
    // The extension is in capitals on purpose: its case must not matter.
    const fs::path file = folder_ / "shapes.PNG";
    std::string problem;
    ASSERT_TRUE(picture.save(file, problem)) << problem;

    const PngImage image(file);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width(), 220);
    EXPECT_EQ(image.height(), 220);
    const PixelColour red{255, 0, 0};
    const PixelColour blue{0, 0, 255};
    const PixelColour white{255, 255, 255};
    EXPECT_EQ(image.at(picture.toPixels({2.5, 2.5})), red);
    EXPECT_EQ(image.at(picture.toPixels({2.5, 6.0})), white);  // above the square
    // This point and the two below lie equally far from the wedge's centre, about 1.41 of its
    // radius 2, so only the angle decides their colour.
    EXPECT_EQ(image.at(picture.toPixels({8.0, 8.0})), blue);   // inside the quarter
    EXPECT_EQ(image.at(picture.toPixels({6.0, 8.0})), white);  // the quarter from +z to -x
    EXPECT_EQ(image.at(picture.toPixels({8.0, 6.0})), white);  // the quarter from +x to -z
}

TEST_F(TopDownPictureTest, SvgIsTheSameTextEveryTimeTheSameThingIsDrawn) {
    // Each call draws into a new picture, so equal texts show that nothing carries over from one
    // to the next.
    auto draw = [] {
        TopDownPicture picture({-5.0, -5.0, 5.0, 5.0}, 300, 12);
        picture.circle({0.0, 0.0}, 2.0, {.stroke = Blue, .lineWidth = 2.0, .dashed = true});
        picture.arrow({0.0, 0.0}, {3.0, 1.0}, {.stroke = Red});
        picture.polyline({{-4.0, -4.0}, {-2.0, 0.0}, {-4.0, 3.0}}, {.stroke = Red});
        picture.label({-4.0, 4.0}, "Soldier 1", {0.0, 0.0, 0.0, 1.0});
        return picture;
    };
    const TopDownPicture first = draw();
    const std::string text = first.svgText();
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("<?xml", 0), 0U);
    EXPECT_NE(text.find("width=\"300px\""), std::string::npos) << text;
    // The id is the part that could be counted up from picture to picture; it has to read 1 for
    // the second one as well.
    EXPECT_NE(text.find("id=\"surface1\""), std::string::npos) << text;
    // A second picture in the same program, and the file saved, are that same text.
    EXPECT_EQ(draw().svgText(), text);
    const fs::path file = folder_ / "agents.svg";
    std::string problem;
    ASSERT_TRUE(first.save(file, problem)) << problem;
    // Binary mode, so that line ends are compared as they were written.
    std::ifstream in(file, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), text);
}

TEST_F(TopDownPictureTest, RefusesOtherExtensionsAndPathsItCannotWrite) {
    const TopDownPicture picture({0.0, 0.0, 1.0, 1.0}, 100, 10);
    // The last extension decides, so "view.svg.txt" is refused although .svg occurs in it.
    for (const char* name : {"view.jpg", "view", "view.svg.txt"}) {
        std::string problem;
        EXPECT_FALSE(picture.save(folder_ / name, problem)) << name;
        EXPECT_NE(problem.find(".svg or .png"), std::string::npos) << problem;
        // A refused save must not leave an empty file behind.
        EXPECT_FALSE(fs::exists(folder_ / name)) << name;
    }
    // The extensions are fine but the folder does not exist. Saving must not create it and has to
    // report the failure for both formats.
    for (const char* name : {"missing/view.svg", "missing/view.png"}) {
        std::string problem;
        EXPECT_FALSE(picture.save(folder_ / name, problem)) << name;
        EXPECT_NE(problem.find("cannot write"), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace salvo
