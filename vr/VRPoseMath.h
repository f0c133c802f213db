#pragma once
#include <openxr/openxr.h>

#include <array>

#include "data/Matrix.h"

// Geometry of the VR screen: eye matrices from the runtime's views, and the
// placement of the flat quads (the cinema screen, the diagnostics panel) in
// front of the head.

// OpenGL projection (column-major) for a view's field of view, clipping at
// `nearZ` and `farZ`.
Matrix projectionFromFov(const XrFovf& fov, float nearZ, float farZ);

// Rotation of the pose's quaternion with its position multiplied by
// `positionScale` as the translation.
Matrix poseMatrix(const XrPosef& pose, float positionScale);

// World-to-eye transform of an eye at `eyePose` in the local space, the local
// space being placed in the world by `world` (local to world).
Matrix eyeViewMatrix(const Matrix& world, const XrPosef& eyePose, float positionScale);

// The cinema quad 2 m ahead of the head, level, upright and facing it.
XrPosef placeCinemaPose(const XrPosef& head);

// The diagnostics panel 0.8 m ahead and 1.7 m below the head, tilted back by
// 45 degrees.
XrPosef placePanelPose(const XrPosef& head);

// Width in metres of a quad `height` metres high showing an image of
// imageWidth x imageHeight pixels (4:3 when the height is not positive).
float quadWidth(float height, int imageWidth, int imageHeight);

// The rectangle copied from the window's back buffer into a swapchain image:
// the largest centred part of the drawable that fits, placed in the image's
// centre.
struct CopyRect {
    int srcX = 0;
    int srcY = 0;
    int dstX = 0;
    int dstY = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CopyRect&) const = default;
};
CopyRect centreCopyRect(int drawableWidth, int drawableHeight, int imageWidth, int imageHeight);
