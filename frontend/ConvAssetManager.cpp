#include "frontend/ConvAssetManager.h"

#include "data/AssetManager.h"

namespace {

std::unique_ptr<ConvAssetManager>& holder()
{
    static std::unique_ptr<ConvAssetManager> store;
    return store;
}

} // namespace

ConvAssetManager* ConvAssetManager::instance()
{
    std::unique_ptr<ConvAssetManager>& store = holder();
    if (!store) store = std::make_unique<ConvAssetManager>();
    return store.get();
}

void ConvAssetManager::destroyInstance()
{
    holder().reset();
}

ConvAssetManager::ConvAssetManager()
    : assets(AssetManager::instance())
{
}

ConvAssetManager::~ConvAssetManager()
{
    for (auto& [name, location] : locations) delete location;
}

void ConvAssetManager::openArchive(PakArchive& archive, const std::string& path, const char* name)
{
    const TreEntry* entry = assets->getEntryByName(path);
    if (!entry) return;
    archive.parse(name, entry->data, entry->size);
}

void ConvAssetManager::init()
{
    if (initialised) return;
    initialised = true;
    openArchive(convShapes, assets->convShapesPakPath, "CONVSHPS.PAK");
    openArchive(convPalettes, assets->convPalettesPakPath, "CONVPALS.PAK");
    openArchive(optShapes, assets->optShapesPakPath, "OPTSHPS.PAK");
    openArchive(optPalettes, assets->optPalettesPakPath, "OPTPALS.PAK");
}
