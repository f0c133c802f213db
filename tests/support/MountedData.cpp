/*
 * Mounts test archives in the process-wide asset manager. MountedData records the objects folder
 * and, when exactly one archive results, that archive. Its destructor unloads that archive and
 * restores the folder only while the same archive is still the sole one loaded.
 */
#include "support/MountedData.h"

#include "data/AssetManager.h"
#include "support/ObjectWriter.h"

namespace vftest {

void mountArchive(const TempDir& dir, const TreWriter& tre, const std::string& prefix)
{
    // One counter serves every prefix, so names never repeat within the process: the third mount
    // overall with prefix OBJECTS writes OBJECTS3.TRE.
    static int mounts = 0;
    const std::string name = prefix + std::to_string(++mounts) + ".TRE";
    dir.write(name, tre.build());
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    assets->loadTreArchives({name});
}

MountedData::MountedData(const TreWriter& tre)
{
    objectsFolderBefore = AssetManager::instance()->objectsFolder;
    objfile::mountObjectArchive(dir, tre);
    const auto& archives = AssetManager::instance()->getArchives();
    // Left null otherwise, and then the destructor does nothing.
    if (archives.size() == 1) archive = archives.front().get();
}

MountedData::~MountedData()
{
    AssetManager* assets = AssetManager::current();
    if (!assets || !archive) return;
    const auto& archives = assets->getArchives();
    // The archive is kept by the manager (retired), so whatever still holds
    // one of its entries stays valid.
    if (archives.size() != 1 || archives.front().get() != archive) return;
    assets->loadTreArchives({});
    assets->objectsFolder = objectsFolderBefore;
}

} // namespace vftest
