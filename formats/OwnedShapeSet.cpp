/*
 * Frees a held shape set with plain delete when its OwnedShapeSet goes.
 */
#include "formats/OwnedShapeSet.h"

#include "data/ShapeSet.h"

void ShapeSetRelease::operator()(ShapeSet* set) const
{
    delete set;
}
