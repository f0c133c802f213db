/*
 * Turns nested PAK entries into shapes and moves the decoded blocks those shapes point into out of
 * each archive, into the list this screen owns.
 */
#include "frontend/ArtBlocks.h"

#include "data/PakArchive.h"
#include "data/RLEShape.h"

void ArtBlocks::keep(PakArchive& archive)
{
    for (auto& block : archive.releaseEntries()) blocks_.push_back(std::move(block));
}

void ArtBlocks::initFirstShape(RLEShape& shape, const PakEntry* entry, const char* name)
{
    if (!entry) return;
    PakArchive nested;
    nested.parse(name, entry->data, entry->size);
    if (const PakEntry* first = nested.getEntry(0)) shape.init(first->data, first->size);
    // The nested archive ends with this call, so its blocks are moved out first, even when it held
    // no entry 0.
    keep(nested);
}
