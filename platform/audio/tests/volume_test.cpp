#include "audio/volume.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

namespace {

using namespace tessaudio;

TEST(VolumeCurve, StepControlsAreLinearAndRoundTrip) {
    EXPECT_EQ(VolumeStepsFromLevel(0.0, 0, 87), 0);
    EXPECT_EQ(VolumeStepsFromLevel(1.0, 0, 87), 87);
    EXPECT_EQ(VolumeStepsFromLevel(0.5, 0, 87), 44);
    EXPECT_EQ(VolumeStepsFromLevel(0.5, -10, 10), 0);
    EXPECT_EQ(VolumeStepsFromLevel(2.0, 0, 31), 31);  // clamped
    EXPECT_DOUBLE_EQ(VolumeLevelFromSteps(44, 0, 88), 0.5);
    EXPECT_DOUBLE_EQ(VolumeLevelFromSteps(-5, 0, 88), 0.0);
    for (long s = 0; s <= 31; ++s) EXPECT_EQ(VolumeStepsFromLevel(VolumeLevelFromSteps(s, 0, 31), 0, 31), s);
    EXPECT_EQ(VolumeStepsFromLevel(0.5, 7, 7), 7);  // an empty range does not divide by zero
}

TEST(VolumeCurve, WideDecibelRangesFollowLoudness) {
    const long lo = -6500, hi = 0;  // -65 dB .. 0 dB
    ASSERT_TRUE(VolumeUsesLoudnessCurve(lo, hi));
    EXPECT_DOUBLE_EQ(VolumeLevelFromDecibels(hi, lo, hi), 1.0);
    EXPECT_DOUBLE_EQ(VolumeLevelFromDecibels(lo, lo, hi), 0.0);
    EXPECT_EQ(VolumeDecibelsFromLevel(1.0, lo, hi), hi);
    EXPECT_EQ(VolumeDecibelsFromLevel(0.0, lo, hi), lo);
    // Half way on the curve is far below half way in decibels, about -17 dB.
    const long half = VolumeDecibelsFromLevel(0.5, lo, hi);
    EXPECT_GT(half, -2000);
    EXPECT_LT(half, -1500);
    EXPECT_NEAR(VolumeLevelFromDecibels(half, lo, hi), 0.5, 0.001);
    // A range that ends in mute reaches zero only at mute.
    EXPECT_DOUBLE_EQ(VolumeLevelFromDecibels(SND_CTL_TLV_DB_GAIN_MUTE, SND_CTL_TLV_DB_GAIN_MUTE, hi), 0.0);
    EXPECT_GT(VolumeLevelFromDecibels(-9000, SND_CTL_TLV_DB_GAIN_MUTE, hi), 0.0);
    EXPECT_EQ(VolumeDecibelsFromLevel(0.0, SND_CTL_TLV_DB_GAIN_MUTE, hi), SND_CTL_TLV_DB_GAIN_MUTE);
}

TEST(VolumeCurve, NarrowDecibelRangesAreLinear) {
    ASSERT_FALSE(VolumeUsesLoudnessCurve(-1200, 1200));
    EXPECT_EQ(VolumeDecibelsFromLevel(0.5, -1200, 1200), 0);
    EXPECT_DOUBLE_EQ(VolumeLevelFromDecibels(600, -1200, 1200), 0.75);
}

}  // namespace

namespace {

// Whatever sound hardware the machine has: a control reads a level in range, or the open fails
// with an error code. Nothing is changed.
TEST(VolumeBackend, SystemControlsOpenOrReportAnError) {
    for (auto endpoint : {tessaudio::VolumeEndpoint::Playback, tessaudio::VolumeEndpoint::Capture}) {
        int error = 1;
        auto control = tessaudio::GetVolumeBackend().Open(endpoint, error);
        if (!control) {
            EXPECT_LT(error, 0);
            continue;
        }
        EXPECT_EQ(error, 0);
        float level = -1;
        if (control->GetLevel(level)) {
            EXPECT_GE(level, 0.0f);
            EXPECT_LE(level, 1.0f);
        }
        EXPECT_FALSE(control->SetLevel(1.5f));
    }
}

}  // namespace
