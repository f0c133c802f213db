/*
 * Feeds the recording emitter calls in a wrong order and checks that it lists each misuse in call
 * order and carries on. The first begin opens a batch, so the enable and the second begin inside
 * it are flagged, and only the final end closes the batch cleanly.
 */
#include <gtest/gtest.h>

#include "support/RecordingEmitter.h"

TEST(RecordingEmitter, ListsWhatTheGlWouldReject)
{
    vftest::RecordingEmitter recorder;
    recorder.vertex(0.0f, 0.0f, 0.0f);
    recorder.end();
    recorder.popModelview();
    recorder.begin(Primitive::Triangles);
    recorder.enable(Capability::Blend);
    recorder.begin(Primitive::Triangles);
    recorder.end();
    EXPECT_EQ(recorder.errors, (std::vector<std::string>{"vertex outside a batch", "end without begin",
                                                         "pop of an empty modelview stack",
                                                         "inside a batch: enable Blend", "begin inside a batch"}));
}
