/*
 * Gives the base camera's defaults: an empty name and subject name from one shared static string,
 * and the default field of view.
 */
#include "mission/TKProceduralCamera.h"

TKProceduralCamera::~TKProceduralCamera() = default;

const std::string& TKProceduralCamera::emptyName()
{
    static const std::string empty;
    return empty;
}

const std::string& TKProceduralCamera::name() const
{
    return emptyName();
}

const std::string& TKProceduralCamera::subjectName() const
{
    return emptyName();
}

float TKProceduralCamera::fov() const
{
    return kDefaultFov;
}
