/*
 * Keeps one conversation art store per process behind instance(), opens its four archives once in
 * init(), and answers face lookups, giving any unknown name the shared dummy face. The store
 * deletes its location records when destroyed; destroyInstance() ends it, and the next instance()
 * starts a fresh one.
 */
#include "frontend/ConvAssetManager.h"

#include "data/AssetManager.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"

#include <cstdio>

namespace {

std::unique_ptr<ConvAssetManager>& holder()
{
    static std::unique_ptr<ConvAssetManager> store;
    return store;
}

// Shared by every missing name for the whole run; never deleted, since
// records made from it keep pointers to its shape sets.
ConvFace* dummyFace()
{
    static ConvFace* const face = new ConvFace{"dummy", nullptr};
    return face;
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
    // A path with no entry in the asset manager leaves that archive unparsed.
    if (!entry) return;
    archive.parse(name, entry->data, entry->size);
}

void ConvAssetManager::init()
{
    // The flag is set before opening, so a second call returns at once even when an archive was
    // missing.
    if (initialised) return;
    initialised = true;
    openArchive(convShapes, assets->convShapesPakPath, "CONVSHPS.PAK");
    openArchive(convPalettes, assets->convPalettesPakPath, "CONVPALS.PAK");
    openArchive(optShapes, assets->optShapesPakPath, "OPTSHPS.PAK");
    openArchive(optPalettes, assets->optPalettesPakPath, "OPTPALS.PAK");
}

ConvFace* ConvAssetManager::getFace(const std::string& name)
{
    // operator[] inserts a null slot for a new name, and the dummy then fills it, so later lookups
    // of that name return without the message.
    ConvFace*& face = faces[name];
    if (face) return face;
    std::printf("ConvAssetManager: Cannot find npc '%s', returning dummy npc instead.\n", name.c_str());
    face = dummyFace();
    auto* blank = new ShapeSet;
    blank->addShape(RLEShape::emptyShape());
    face->shapes = blank;
    return face;
}
