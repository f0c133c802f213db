/*
 * The deleter for OwnedShapeSet: deletes each listed shape and palette, then the set; null is
 * ignored.
 */
#include "frontend/OwnedShapeSet.h"

#include "data/HXPalette.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"

void ShapeSetRelease::operator()(ShapeSet* set) const
{
    if (!set) return;
    for (RLEShape* shape : set->shapes) delete shape;
    for (HXPalette* palette : set->palettes) delete palette;
    delete set;
}
