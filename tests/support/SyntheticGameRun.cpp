/*
 * Readies the test's working folder once the private X server is up: the loading screen's font,
 * the synthetic assets, then a 1920x1080 settings file.
 */
#include "support/SyntheticGameRun.h"

#include "support/GameRun.h"
#include "support/SyntheticDataSet.h"

namespace vftest {

void SyntheticGameRun::prepare(const std::string& moreSettings)
{
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_TRUE(installLoadingScreenFont(dir.path())) << "the loading screen's font (Debian package fonts-unifont)";
    writeSyntheticDataSet(dir / "assets");
    dir.write("assets/config.ini", "[Window]\nwidth=1920\nheight=1080\n" + moreSettings);
}

} // namespace vftest
