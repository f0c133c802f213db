#include "support/MountedData.h"

#include "support/ObjectWriter.h"

namespace vftest {

MountedData::MountedData(const TreWriter& tre)
{
    objfile::mountObjectArchive(dir, tre);
}

} // namespace vftest
