/*
 * Checks how HXSmokeSet turns a smoke file's typed shape groups into shape sets: one set per type
 * that has shapes, in file order, each shape reading back as the writers built it. Files are built
 * in memory by the support writers and parsed through one helper. Printed output is captured where
 * a test needs silence or a given message.
 */
#include <gtest/gtest.h>

#include "formats/HXSmokeSet.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/ShapeChunkWriter.h"
#include "support/ShapeCheck.h"
#include "support/SmokeSetWriter.h"

#include <memory>
#include <vector>

using namespace vftest;
using namespace vftest::smokefile;
using shapechunk::picture;

namespace {

std::unique_ptr<HXSmokeSet> parseSmoke(const Bytes& file)
{
    auto smoke = std::make_unique<HXSmokeSet>();
    smoke->parse(file.data(), file.size());
    return smoke;
}

} // namespace

// smokeFileOf(3) builds three types, type t holding t+1 shapes, and each type must come back as
// its own set at index t.
TEST(HXSmokeSet, OneSetPerTypeInFileOrder)
{
    OutputCapture capture;
    auto smoke = parseSmoke(smokeFileOf(3));
    capture.stop();
    ASSERT_EQ(smoke->shapeSets.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const ShapeSet& set = *smoke->shapeSets[t];
        ASSERT_EQ(set.count(), t + 1);
        for (size_t f = 0; f <= t; ++f) EXPECT_TRUE(shapeShows(set.shapes[f], static_cast<int>(2 + f), 3, 100 + t));
    }
    // INFO and ANIM are accepted at their levels: nothing is reported.
    EXPECT_EQ(capture.out(), "");
}

TEST(HXSmokeSet, ATypeWithoutShapesAddsNoSet)
{
    // The empty middle type adds no set, so the third type's shapes land at index 1.
    auto smoke = parseSmoke(smokeFile({typeBody({picture(2, 2, 1)}), typeBody({}), typeBody({picture(4, 4, 3)})}));
    ASSERT_EQ(smoke->shapeSets.size(), 2u);
    EXPECT_TRUE(shapeShows(smoke->shapeSets[1]->shapes[0], 4, 4, 3));
}

TEST(HXSmokeSet, AShapeChunkThatIsNoArchiveGivesAnEmptySet)
{
    // Each of these byte strings, empty, short or not an archive, must still give exactly one set,
    // with no shapes, and print a message rather than stop the parse.
    for (const Bytes& shap : {Bytes{}, Bytes{1}, Bytes{1, 2, 3}, Bytes{'L', 'Z'}, Bytes{9, 9, 9, 9, 9}}) {
        SCOPED_TRACE(testing::PrintToString(shap));
        IffWriter type;
        type.form("SHAP", IffWriter().chunk("SHAP", shap));
        OutputCapture capture;
        auto smoke = parseSmoke(smokeFile({type.take()}));
        capture.stop();
        ASSERT_EQ(smoke->shapeSets.size(), 1u);
        EXPECT_EQ(smoke->shapeSets[0]->count(), 0u);
        EXPECT_NE(capture.out().find("'SHAPE' is not a PAK archive !."), std::string::npos);
    }
}
