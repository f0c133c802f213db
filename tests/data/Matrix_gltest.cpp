#include <gtest/gtest.h>

#include <GL/gl.h>

#include <numbers>

#include "data/Matrix.h"
#include "support/GlWindow.h"

// Models are placed both ways: with GL rotations in degrees and with Matrix
// rotations in radians. Both must turn the same way.
TEST(MatrixGl, RotateTurnsAsTheGlDoes)
{
    vftest::GlWindow window(32, 32);
    ASSERT_TRUE(window.ok()) << window.error();
    glMatrixMode(GL_MODELVIEW);
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (float degrees : {-170.0f, -90.0f, -12.5f, 0.0f, 30.0f, 90.0f, 135.0f, 180.0f, 271.0f}) {
        for (const auto& axis : axes) {
            Matrix placed;
            placed.translate(3.0f, -4.0f, 5.0f);
            placed.rotate(degrees * std::numbers::pi_v<float> / 180.0f, axis[0], axis[1], axis[2]);
            glLoadIdentity();
            glTranslatef(3.0f, -4.0f, 5.0f);
            glRotatef(degrees, axis[0], axis[1], axis[2]);
            Matrix gl;
            glGetFloatv(GL_MODELVIEW_MATRIX, gl.data());
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(placed.e[i], gl.e[i], 1e-5f)
                    << degrees << " degrees about (" << axis[0] << ", " << axis[1] << ", " << axis[2] << "), element " << i;
        }
    }
}
