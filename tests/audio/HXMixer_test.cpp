#include "audio/HXMixer.h"

#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HXMixer, OpensTheDeviceOnceWithTheRequestedFormat)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    HXMixer* mixer = HXMixer::instance();
    EXPECT_EQ(mixer, HXMixer::instance());
    EXPECT_FALSE(mixer->isInitialised());
    EXPECT_FALSE(mixer->isOpen());
    mixer->init();
    EXPECT_TRUE(mixer->isInitialised());
    ASSERT_TRUE(mixer->isOpen());
    EXPECT_EQ(mixer->sampleRate, 44100);
    EXPECT_EQ(mixer->channelCount, 2);
    EXPECT_EQ(mixer->sampleFormat, HXMixer::kFormatS16);
    mixer->init();  // a second call does nothing
    EXPECT_TRUE(mixer->isOpen());
}

TEST(HXMixer, ADeviceThatDoesNotOpenIsReportedAndNotRetried)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    HXMixer mixer;
    vftest::OutputCapture capture;
    mixer.init();
    mixer.init();
    capture.stop();
    EXPECT_TRUE(mixer.isInitialised());
    EXPECT_FALSE(mixer.isOpen());
    const std::string& out = capture.out();
    const std::string prefix = "Erreur d'initialisation audio: ";
    ASSERT_EQ(out.rfind(prefix, 0), 0u) << out;
    EXPECT_EQ(out.find(prefix, 1), std::string::npos) << "reported twice: " << out;
    EXPECT_EQ(out.back(), '\n');
}

} // namespace
