/*
 * Tests GlProcLookup: parsing major.minor from the start of a GL version string, the answer when
 * no GL context exists, and a lookup function that, once injected, answers get until an empty one
 * restores the default lookup.
 */
#include <gtest/gtest.h>

#include "platform/GlProcLookup.h"

#include <string>

TEST(GlProcLookup, ParsesTheVersionAtTheStartOfTheText)
{
    struct Case {
        const char* text;
        bool ok;
        int major, minor;
    };
    // An "OpenGL ES " prefix is accepted. "3.10.2" gives minor 10, not 1. A major too large for
    // int, a missing minor, and a null text are all rejected.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
        {"2.1 Mesa 10.0", true, 2, 1},
        {"1.5", true, 1, 5},
        {"OpenGL ES 3.2 Mesa 22.3.6", true, 3, 2},
        {"3.10.2", true, 3, 10},
        {"", false, 0, 0},
        {"4", false, 0, 0},
        {"4.", false, 0, 0},
        {"x4.5", false, 0, 0},
        {"99999999999999999999.1", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        int major = -1;
        int minor = -1;
        const bool ok = GlProcLookup::parseVersion(c.text, major, minor);
        EXPECT_EQ(ok, c.ok) << (c.text ? c.text : "(null)");
        if (c.ok) {
            EXPECT_EQ(major, c.major) << c.text;
            EXPECT_EQ(minor, c.minor) << c.text;
        } else {
            // On failure the outputs are left untouched.
            EXPECT_EQ(major, -1);
        }
    }
}

TEST(GlProcLookup, NoContextMeansNoVersion)
{
    EXPECT_FALSE(GlProcLookup::contextVersionAtLeast(1, 0));
}

TEST(GlProcLookup, InjectedLookupIsUsedUntilReset)
{
    // Static, so the lambda can return its address without capturing anything.
    static int marker = 0;
    GlProcLookup::setLookup([](const char* name) -> void* {
        return std::string(name) == "glThing" ? &marker : nullptr;
    });
    EXPECT_EQ(GlProcLookup::get("glThing"), &marker);
    EXPECT_EQ(GlProcLookup::get("glOther"), nullptr);
    EXPECT_EQ(GlProcLookup::get(nullptr), nullptr);
    GlProcLookup::setLookup({});
    // After the reset, the default lookup answers and cannot yield the marker.
    EXPECT_NE(GlProcLookup::get("glThing"), &marker);
}
