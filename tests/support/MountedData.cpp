#include "support/MountedData.h"

#include "data/AssetManager.h"
#include "support/ObjectWriter.h"

namespace vftest {

void mountArchive(const TempDir& dir, const TreWriter& tre, const std::string& prefix)
{
    static int mounts = 0;
    const std::string name = prefix + std::to_string(++mounts) + ".TRE";
    dir.write(name, tre.build());
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    assets->loadTreArchives({name});
}

MountedData::MountedData(const TreWriter& tre)
{
    objfile::mountObjectArchive(dir, tre);
}

} // namespace vftest
