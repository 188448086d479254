/*
 * Runs CMixer against a fake sound system, so that levels, failures and missing controls can be
 * set by hand. The fixture installs the fake before a test builds its mixers. Tests then look at
 * the level and the counters on the fake's side and at the returned values on the mixer's side.
 * Mixers built from one fake share its controls, which the copy test makes use of.
 */
#include "fadergate/Mixer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A sound system with one playback and one capture control that hold exact levels.
class CFakeVolumeBackend : public tessaudio::IVolumeBackend {
public:
    struct Control : tessaudio::IVolumeControl {
        float level = 0.25f;
        bool failGet = false;
        bool failSet = false;
        // Counts successful sets only, so 0 means that no level was accepted.
        int sets = 0;
        bool GetLevel(float& l) override {
            if (failGet) return false;
            l = level;
            return true;
        }
        bool SetLevel(float l) override {
            if (failSet || l < 0.0f || l > 1.0f) return false;
            level = l;
            ++sets;
            return true;
        }
    };

    std::shared_ptr<tessaudio::IVolumeControl> Open(tessaudio::VolumeEndpoint endpoint, int& error) override {
        // Counted before the missing check, so a failed attempt shows too.
        ++opens[endpoint];
        // An endpoint without an entry gets false here and so counts as present.
        if (missing[endpoint]) {
            error = -2;
            return nullptr;
        }
        error = 0;
        return controls[endpoint];
    }

    std::shared_ptr<Control> playback = std::make_shared<Control>();
    std::shared_ptr<Control> capture = std::make_shared<Control>();
    // Must stay below playback and capture, since members are initialized in the order of
    // declaration and the map copies both pointers.
    std::map<tessaudio::VolumeEndpoint, std::shared_ptr<Control>> controls{
        {tessaudio::VolumeEndpoint::Playback, playback}, {tessaudio::VolumeEndpoint::Capture, capture}};
    std::map<tessaudio::VolumeEndpoint, bool> missing;
    std::map<tessaudio::VolumeEndpoint, int> opens;
};

class MixerTest : public ::testing::Test {
protected:
    CFakeVolumeBackend backend;
    // Declared after backend, so it is destroyed first and does not outlast the object it refers
    // to.
    tessaudio::CVolumeBackendScope scope{backend};
};

TEST_F(MixerTest, ScaleConversions) {
    CMixer mixer;
    ASSERT_TRUE(mixer.IsInitialized());
    EXPECT_EQ(mixer.GetMaximalVolume(), 0xFFFF);
    EXPECT_EQ(mixer.GetMaximalMicrophoneVolume(), 0xFFFF);

    mixer.SetVolume(0xFFFF);
    EXPECT_EQ(backend.playback->level, 1.0f);
    EXPECT_EQ(mixer.GetVolume(), 65535);

    mixer.SetVolume(32768);
    EXPECT_EQ(backend.playback->level, static_cast<float>(32768 / 65535.0));
    const long half = mixer.GetVolume();
    // The level is stored as a float, whose rounding may put the product just under 32768;
    // truncation then gives 32767.
    EXPECT_TRUE(half == 32768 || half == 32767) << half;

    mixer.SetVolume(0);
    EXPECT_EQ(mixer.GetVolume(), 0);

    // A level read from the system is truncated, never rounded up.
    backend.playback->level = 0.99999f;
    // 0.99999 times 65535 is about 65534.34, so 65534 is expected.
    EXPECT_EQ(mixer.GetVolume(), static_cast<long>(0.99999f * 65535.0));

    // Integer division: 65535 / 20 is 3276.
    mixer.SetMicrophoneVolume(0xFFFF / 20);
    EXPECT_EQ(backend.capture->level, static_cast<float>(3276 / 65535.0));
    EXPECT_EQ(backend.playback->level, 0.99999f);  // the playback control is left alone
    const long mic = mixer.GetMicrophoneVolume();
    EXPECT_TRUE(mic == 3276 || mic == 3275) << mic;
}

TEST_F(MixerTest, OutOfRangeAndFailingCallsChangeNothing) {
    CMixer mixer;
    ASSERT_TRUE(mixer.IsInitialized());
    // -1 and 0x10000 are the nearest values outside the range on either side.
    for (long bad : {-1L, 0x10000L, 1000000L}) {
        mixer.SetVolume(bad);
        mixer.SetMicrophoneVolume(bad);
    }
    EXPECT_EQ(backend.playback->sets, 0);
    EXPECT_EQ(backend.capture->sets, 0);
    EXPECT_EQ(backend.playback->level, 0.25f);

    backend.playback->failGet = true;
    backend.capture->failGet = true;
    EXPECT_EQ(mixer.GetVolume(), -1);
    EXPECT_EQ(mixer.GetMicrophoneVolume(), -1);

    backend.playback->failSet = true;
    mixer.SetVolume(100);
    EXPECT_EQ(backend.playback->level, 0.25f);
}

TEST_F(MixerTest, SetUpStopsAtTheFirstMissingControl) {
    backend.missing[tessaudio::VolumeEndpoint::Playback] = true;
    {
        CMixer mixer;
        EXPECT_FALSE(mixer.IsInitialized());
        // Playback failed, so capture must not even have been tried.
        EXPECT_EQ(backend.opens[tessaudio::VolumeEndpoint::Capture], 0);
        EXPECT_EQ(mixer.GetVolume(), -1);
        EXPECT_EQ(mixer.GetMicrophoneVolume(), -1);
        mixer.SetMicrophoneVolume(500);
        EXPECT_EQ(backend.capture->sets, 0);
    }
    backend.missing[tessaudio::VolumeEndpoint::Playback] = false;
    backend.missing[tessaudio::VolumeEndpoint::Capture] = true;
    CMixer mixer;
    EXPECT_FALSE(mixer.IsInitialized());
    // What was obtained before the failing step stays usable.
    mixer.SetVolume(0xFFFF);
    EXPECT_EQ(backend.playback->level, 1.0f);
    EXPECT_EQ(mixer.GetMicrophoneVolume(), -1);
}

TEST_F(MixerTest, CopiesKeepTheirControlsAfterTheOriginalGoes) {
    // Watches the control without keeping it alive.
    std::weak_ptr<CFakeVolumeBackend::Control> watch = backend.playback;
    auto original = std::make_unique<CMixer>();
    CMixer copy(*original);
    CMixer assigned;
    // Affects only mixers built from here on; the three above already hold their controls.
    backend.missing[tessaudio::VolumeEndpoint::Playback] = true;
    CMixer failed;
    EXPECT_FALSE(failed.IsInitialized());
    // The copy brings the set-up result along with the controls, so a failed mixer becomes a
    // working one.
    failed = *original;
    EXPECT_TRUE(failed.IsInitialized());
    original.reset();
    // The map and the member are the fake's own two references to the playback control. With both
    // gone and the original destroyed, only the remaining mixers keep it alive.
    backend.controls.clear();
    backend.playback.reset();
    ASSERT_FALSE(watch.expired());

    copy.SetVolume(0xFFFF);
    // One control stands behind all three mixers, so a level set through copy is read back through
    // the others.
    EXPECT_EQ(failed.GetVolume(), 65535);
    EXPECT_EQ(assigned.GetVolume(), 65535);
    failed = failed;  // self-assignment keeps the controls
    EXPECT_EQ(failed.GetVolume(), 65535);
}

}  // namespace
