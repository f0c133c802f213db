#include "support/MountedData.h"

#include "data/AssetManager.h"

#include <string>

namespace vftest {

MountedData::MountedData(const TreWriter& tre)
{
    // The asset manager keeps files by name for the whole run: a new name for every mount.
    static int mounts = 0;
    const std::string name = "MOUNT" + std::to_string(++mounts) + ".TRE";
    dir.write(name, tre.build());
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    assets->loadTreArchives({name});
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
}

} // namespace vftest
