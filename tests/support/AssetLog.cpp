/*
 * Points the asset manager's log sink at this object for its lifetime, gathering lines under a
 * mutex, and clears the sink on destruction.
 */
#include "support/AssetLog.h"

#include "data/AssetManager.h"

namespace vftest {

AssetLog::AssetLog()
{
    AssetManager::setLogSink([this](const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

AssetLog::~AssetLog()
{
    AssetManager::setLogSink({});
}

std::vector<std::string> AssetLog::lines() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

} // namespace vftest
