/*
 * Destroys the scene renderer's instance and then the settings' instance, both on construction and
 * on destruction.
 */
#include "support/FreshRenderer.h"

#include "data/Config.h"
#include "render/SceneRenderer.h"

namespace vftest {

namespace {

void endRendererAndSettings()
{
    SceneRenderer::destroyInstance();
    Config::destroyInstance();
}

} // namespace

FreshRenderer::FreshRenderer()
{
    endRendererAndSettings();
}

FreshRenderer::~FreshRenderer()
{
    endRendererAndSettings();
}

} // namespace vftest
