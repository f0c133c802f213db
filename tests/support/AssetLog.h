#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace vftest {

// Records the asset manager's log lines while it lives, in place of the
// loading screen's log that start-up points the manager at.
class AssetLog {
public:
    AssetLog();
    ~AssetLog();
    AssetLog(const AssetLog&) = delete;
    AssetLog& operator=(const AssetLog&) = delete;

    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace vftest
