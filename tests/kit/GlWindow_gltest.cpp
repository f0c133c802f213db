/*
 * Checks the kit's GL window and image helpers against known pictures. Each GL test opens a
 * window, clears it to a pattern, then reads it back in one of three ways: from the back buffer
 * with the top row first, from the last swapped frame, or from a PNG file decoded again with
 * stb_image. The last test builds X images by hand in two pixel layouts and checks that converting
 * them to RGBA gives the colours that were written.
 */
#include <gtest/gtest.h>

#include "support/GlWindow.h"
#include "support/TempDir.h"

#include <SDL_opengl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

using namespace vftest;

// Red everywhere, green in the bottom-left 10x5 corner (GL counts from the bottom).
static void drawCornerPattern()
{
    // The scissor test is switched off first so the red clear covers the whole drawable, whatever
    // state an earlier draw left.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The box spans GL columns 0 to 9 and rows 0 to 4. Read back top row first in a 48-row image,
    // those rows become 43 to 47.
    glScissor(0, 0, 10, 5);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST(GlWindow, ReadsBackTheDrawableTopRowFirst)
{
    GlWindow win(64, 48);
    ASSERT_TRUE(win.ok()) << win.error();
    EXPECT_EQ(win.width(), 64);
    EXPECT_EQ(win.height(), 48);
    drawCornerPattern();

    const Image img = win.readBack();
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    // (0, 47) and (9, 43) are the box's opposite corners; (10, 47) and (0, 42) lie one pixel past
    // its right and top edges.
    EXPECT_TRUE(near(img.at(0, 47), 0, 255, 0)) << describe(img.at(0, 47));
    EXPECT_TRUE(near(img.at(9, 43), 0, 255, 0)) << describe(img.at(9, 43));
    EXPECT_TRUE(near(img.at(10, 47), 255, 0, 0)) << describe(img.at(10, 47));
    EXPECT_TRUE(near(img.at(0, 42), 255, 0, 0)) << describe(img.at(0, 42));
    EXPECT_TRUE(near(img.at(0, 0), 255, 0, 0));
    // atGl counts rows from the bottom, so GL row 2 is image row 48 - 1 - 2 = 45.
    EXPECT_EQ(img.atGl(3, 2), img.at(3, 45));
    // Outside the image reads as transparent black rather than out of bounds.
    EXPECT_EQ(img.at(64, 0), (Image::Pixel{0, 0, 0, 0}));

    // A sub-rectangle in GL coordinates.
    const Image corner = readFramebuffer(5, 0, 10, 5, GL_BACK);
    // The sub-rectangle starts at GL column 5, so its column 4 is column 9, the box's last green
    // column, and its column 5 is the first red one.
    EXPECT_TRUE(near(corner.at(4, 0), 0, 255, 0));
    EXPECT_TRUE(near(corner.at(5, 0), 255, 0, 0));
}

TEST(GlWindow, ShownImageIsTheSwappedFrame)
{
    GlWindow win(32, 32);
    ASSERT_TRUE(win.ok()) << win.error();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    win.swap();
    // This frame only reaches the back buffer; readShown must still give the blue frame, even at
    // (0, 31) where the green box would show.
    drawCornerPattern();  // the next frame, not yet shown
    const Image shown = win.readShown();
    ASSERT_EQ(shown.width, 32);
    ASSERT_EQ(shown.height, 32);
    EXPECT_TRUE(near(shown.at(16, 16), 0, 0, 255)) << describe(shown.at(16, 16));
    EXPECT_TRUE(near(shown.at(0, 31), 0, 0, 255)) << describe(shown.at(0, 31));
}

TEST(GlWindow, PngHoldsThePixelsAsShown)
{
    GlWindow win(40, 30);
    ASSERT_TRUE(win.ok()) << win.error();
    drawCornerPattern();
    const Image img = win.readBack();

    TempDir dir;
    const auto path = dir / "shot.png";
    ASSERT_TRUE(writePng(img, path));
    int w = 0, h = 0, n = 0;
    // Four channels are asked for so the decoded bytes line up one for one with the image's RGBA
    // bytes.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), data));
    stbi_image_free(data);

    EXPECT_FALSE(writePng(Image{}, dir / "empty.png"));
}

// X images as the server hands them back: the usual 32-bit visual (rows
// padded past the picture's width) is read straight from its bytes, any
// other layout pixel by pixel; both give the same colours.
TEST(GlWindow, XImagesOfEitherLayoutGiveTheirColours)
{
    struct Case {
        const char* name;
        int bitsPerPixel;
        int depth;
        unsigned long red, green, blue;
        int bytesPerLine;
    };
    const Case cases[] = {
        {"32-bit, 8 bits a channel", 32, 24, 0xff0000, 0xff00, 0xff, 3 * 4 + 8},
        {"16-bit, 5-6-5", 16, 16, 0xf800, 0x07e0, 0x001f, 3 * 2 + 2},
    };
    // Red, green, blue, white, black and magenta, on two rows of three.
    const uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes start as 0x5a, so the padding past each row's three pixels holds non-zero
        // values that the conversion has to skip.
        std::vector<char> bytes(static_cast<size_t>(c.bytesPerLine) * 2, 0x5a);
        XImage shot{};
        shot.width = 3;
        shot.height = 2;
        shot.format = ZPixmap;
        shot.data = bytes.data();
        shot.byte_order = LSBFirst;
        shot.bitmap_unit = c.bitsPerPixel;
        shot.bitmap_bit_order = LSBFirst;
        shot.bitmap_pad = c.bitsPerPixel;
        shot.depth = c.depth;
        shot.bytes_per_line = c.bytesPerLine;
        shot.bits_per_pixel = c.bitsPerPixel;
        shot.red_mask = c.red;
        shot.green_mask = c.green;
        shot.blue_mask = c.blue;
        // XInitImage sets up the function table that XPutPixel uses; a result of 0 means it
        // rejected the layout.
        ASSERT_NE(XInitImage(&shot), 0);
        for (int i = 0; i < 6; ++i) {
            const auto scaled = [&](uint8_t v, unsigned long mask) {
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                // The channel is scaled to its field's width and shifted into place. For the 5-6-5
                // red mask 0xf800 the shift is 11 and the field's maximum is 31, so 255 becomes 31
                // << 11.
                return (static_cast<unsigned long>(v) * (mask >> shift) / 255) << shift;
            };
            XPutPixel(&shot, i % 3, i / 3,
                      scaled(colours[i][0], c.red) | scaled(colours[i][1], c.green) | scaled(colours[i][2], c.blue));
        }
        const Image image = imageFromXImage(shot);
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(near(image.at(i % 3, i / 3), colours[i][0], colours[i][1], colours[i][2], 0))
                << i << ": " << describe(image.at(i % 3, i / 3));
    }
}
