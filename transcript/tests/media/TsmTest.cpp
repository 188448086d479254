#include "media/Tsm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<short> Sine(double hz, int rate, std::size_t n, double amplitude = 12000)
{
    std::vector<short> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<short>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    return s;
}

// Sign changes per sample.
double ZeroCrossingRate(const std::vector<short>& s, std::size_t from, std::size_t to)
{
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return double(crossings) / double(to - from);
}

// Feeds the input in chunks as playback does; the output, and the number of samples held at
// the end (a flush hands them back unchanged; they are not in out).
struct Stretched {
    std::vector<short> out;
    int held = 0;
};

Stretched Stretch(CTsmStreamObj& tsm, const std::vector<short>& in, unsigned chunk)
{
    Stretched r;
    std::vector<short> buffer(chunk * 8);
    for (std::size_t at = 0; at < in.size(); at += chunk) {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(chunk, in.size() - at));
        int produced = static_cast<int>(buffer.size());
        EXPECT_NE(2, tsm.Process(in.data() + at, n, buffer.data(), &produced, 0));
        r.out.insert(r.out.end(), buffer.begin(), buffer.begin() + produced);
    }
    int produced = static_cast<int>(buffer.size());
    tsm.Process(nullptr, 0, buffer.data(), &produced, 1);
    r.held = produced;
    return r;
}

void SetUpAsPlayback(CTsmStreamObj& tsm, int rate, double factor, int quality = 3)
{
    tsm.Init(rate, 0);
    tsm.SetSpeed(factor);
    tsm.SetQuality(quality);
    tsm.SetStepMultipliers(3.0, 3.0);
    ASSERT_GT(tsm.AllocBuffer(5120), 0);
}

TEST(Tsm, LengthsFollowTheRate)
{
    struct Case {
        int rate, L15, L125, L10, OV, S, base;
    };
    const Case cases[] = {
        {11025, 165, 137, 110, 55, 302, 1},
        {8000, 120, 100, 80, 40, 220, 1},
        {22050, 330, 275, 220, 110, 605, 2},
        {44100, 661, 551, 441, 220, 1212, 5},
    };
    for (const Case& c : cases) {
        CTsm tsm;
        tsm.Init(c.rate, 3);
        EXPECT_EQ(c.L10, tsm.FrameLength()) << c.rate;
        EXPECT_EQ(c.L125, tsm.SearchRange()) << c.rate;
        EXPECT_EQ(c.OV, tsm.OverlapLength()) << c.rate;
        EXPECT_EQ(c.L15, tsm.OverlapLength() + tsm.FrameLength()) << c.rate;
        EXPECT_EQ(c.S, tsm.Span()) << c.rate;
        EXPECT_EQ(c.L10, tsm.InputHop()) << c.rate;
        EXPECT_EQ((c.base << 16) | c.base, tsm.SetStepMultipliers(1.0, 1.0)) << c.rate;
        EXPECT_EQ((3 * c.base << 16) | 3 * c.base, tsm.SetStepMultipliers(3.0, 3.0)) << c.rate;
    }
    // Below 8000 samples a second the base step is 0: every step becomes 1.
    CTsm slow;
    slow.Init(7999, 3);
    EXPECT_EQ((1 << 16) | 1, slow.SetStepMultipliers(3.0, 3.0));
    EXPECT_EQ((4 << 16) | 1, slow.SetSteps(4, 0));
    EXPECT_EQ((7 << 16) | 9, slow.SetStepDurations(7.0 / 7999, 9.0 / 7999));
    // The shift keeps each sum of OV / sample step products within 32 bits: 55 products at 11025.
    CTsm t;
    t.Init(11025, 3);
    EXPECT_EQ(4, t.Shift());
}

TEST(Tsm, SpeedIsClampedAndSetsTheHop)
{
    CTsmStreamObj tsm;
    tsm.Init(11025, 3);
    EXPECT_DOUBLE_EQ(0.25, tsm.SetSpeed(0.1));
    EXPECT_DOUBLE_EQ(27.0 / 110, tsm.GetSpeed());  // Hs = floor(110 / 4)
    EXPECT_DOUBLE_EQ(4.0, tsm.SetSpeed(10));
    EXPECT_DOUBLE_EQ(4.0, tsm.GetSpeed());
    EXPECT_DOUBLE_EQ(0.25, tsm.SetSpeed(std::nan("")));
    EXPECT_DOUBLE_EQ(1.5, tsm.SetSpeed(1.5));
    EXPECT_EQ(3, tsm.SetQuality(3));
    EXPECT_EQ(1, tsm.SetQuality(9));
}

TEST(Tsm, BuffersFollowTheStreamState)
{
    CTsmStreamObj tsm;
    EXPECT_EQ(-1, tsm.AllocBuffer(1000));
    tsm.Init(11025, 3);
    EXPECT_EQ(604, tsm.AllocBuffer(100));  // at least twice the span
    EXPECT_EQ(-2, tsm.AllocBuffer(1000));
    EXPECT_EQ(604, tsm.GetMinCapacity());
    // Init again, for another rate: the old buffers are gone.
    tsm.Init(8000, 3);
    EXPECT_EQ(5000, tsm.AllocBuffer(5000));
    // Input that does not fit is refused whole.
    std::vector<short> in(5000 + 220 + 1), out(20000);
    int produced = static_cast<int>(out.size());
    EXPECT_EQ(2, tsm.Process(in.data(), static_cast<unsigned>(in.size()), out.data(), &produced, 0));
    EXPECT_EQ(int(out.size()), produced);
    produced = static_cast<int>(out.size());
    EXPECT_EQ(0, tsm.Process(in.data(), 100, out.data(), &produced, 0));
    EXPECT_EQ(0, produced);  // not yet a first frame and its overlap
    tsm.Close();
    produced = 10;
    EXPECT_EQ(2, tsm.Process(in.data(), 100, out.data(), &produced, 0));
}

TEST(Tsm, FactorOneIsTheIdentityOverManyCalls)
{
    CTsmStreamObj tsm;
    SetUpAsPlayback(tsm, 11025, 1.0);
    std::mt19937 rng(3);
    std::vector<short> in(60000);
    for (short& s : in)
        s = static_cast<short>(std::uniform_int_distribution<int>(-32768, 32767)(rng));
    std::vector<short> out, buffer(20000);
    for (std::size_t at = 0; at < in.size();) {
        const unsigned n = std::min<unsigned>(static_cast<unsigned>(in.size() - at), std::uniform_int_distribution<unsigned>(1, 3000)(rng));
        int produced = static_cast<int>(buffer.size());
        ASSERT_NE(2, tsm.Process(in.data() + at, n, buffer.data(), &produced, 0));
        out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
        at += n;
    }
    ASSERT_GT(out.size(), in.size() - 302 - 110);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
    int produced = static_cast<int>(buffer.size());
    tsm.Process(nullptr, 0, buffer.data(), &produced, 1);
    out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
    EXPECT_EQ(in, out);
}

TEST(Tsm, DoubleSpeedConsumesTwoFramesOfInputPerFrame)
{
    CTsmStreamObj tsm;
    SetUpAsPlayback(tsm, 11025, 2.0);
    const std::vector<short> in = Sine(440, 11025, 3000);
    std::vector<short> out(10000);
    int produced = static_cast<int>(out.size());
    EXPECT_EQ(0, tsm.Process(in.data(), 3000, out.data(), &produced, 0));
    // The first 110 pass through; then one frame per 220 samples while 302 remain:
    // (3000 - 110 - 302) / 220 + 1 = 12 frames.
    EXPECT_EQ(110 + 12 * 110, produced);
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 110, out.begin()));
    // 3000 - 110 - 12 x 220 = 250 held: 52 more make the next frame.
    EXPECT_EQ(302 - 250, tsm.InputStillNeeded(110));
    EXPECT_EQ(220 + 302 - 250, tsm.InputStillNeeded(220));
    EXPECT_EQ(0, tsm.InputStillNeeded(109));
    EXPECT_EQ(110, tsm.OutputAfter(52, 0));
    EXPECT_EQ(0, tsm.OutputAfter(51, 0));
    EXPECT_EQ(250, tsm.OutputAfter(51, 1));
    EXPECT_EQ(3 * 220 + 302, tsm.InputNeededFor(330));
    EXPECT_EQ(2 * 110, tsm.OutputFrom(302 + 2 * 220));
    EXPECT_EQ(0, tsm.OutputFrom(301));
    // A full output ends the call with 1.
    produced = 110;
    EXPECT_EQ(1, tsm.Process(in.data(), 1000, out.data(), &produced, 0));
    EXPECT_EQ(110, produced);
}

TEST(Tsm, PitchAndDurationHoldFromHalfToFourTimesTheSpeed)
{
    const int rate = 11025;
    const std::vector<short> in = Sine(440, rate, 4 * rate);
    const double inRate = ZeroCrossingRate(in, 0, in.size());
    for (const int quality : {0, 3, 5}) {
        for (const double factor : {0.5, 2.0, 3.0, 4.0}) {  // from 3.0 on a hop is longer than a span
            CTsmStreamObj tsm;
            SetUpAsPlayback(tsm, rate, factor, quality);
            const Stretched s = Stretch(tsm, in, 2560);
            const std::size_t stretched = s.out.size();
            // The input consumed (all but what was held) in 1 / factor the time, within a frame.
            const double expected = double(in.size() - static_cast<std::size_t>(s.held)) / factor;
            EXPECT_NEAR(expected, double(stretched), 110.0) << "quality " << quality << ", factor " << factor;
            EXPECT_NEAR(inRate, ZeroCrossingRate(s.out, 0, stretched), 0.02 * inRate)
                << "quality " << quality << ", factor " << factor;
        }
    }
}

TEST(Tsm, SilentInputSearchesToOffsetZero)
{
    CTsm tsm;
    tsm.Init(11025, 3);
    tsm.AllocOverlap();
    const std::vector<short> silence(302);
    for (const int q : {0, 3, 5}) {
        tsm.SetQuality(q);
        EXPECT_EQ(0, tsm.Search(silence.data())) << q;
    }
    // A frame that matches the overlap best at offset 40 is found there (every offset tried).
    std::vector<short> in = Sine(300, 11025, 302 + 200);
    tsm.FillOverlap(in.data() + 40);
    tsm.SetSteps(1, 1);
    for (const int q : {0, 3, 5}) {
        tsm.SetQuality(q);
        EXPECT_EQ(40, tsm.Search(in.data())) << q;
    }
}

TEST(Tsm, LoudInputDoesNotWrapTheIntegerSums)
{
    // Full-scale square waves: each product is 2^30, far past 32-bit sums without the shift.
    CTsm tsm;
    tsm.Init(44100, 5);
    tsm.AllocOverlap();
    tsm.SetSteps(1, 1);
    std::vector<short> in(1212 + 500);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (i / 37) % 2 ? short(32767) : short(-32768);
    tsm.FillOverlap(in.data() + 74);
    for (const int q : {3, 5}) {
        tsm.SetQuality(q);
        const int at = tsm.Search(in.data());
        EXPECT_EQ(0, at % 74) << q;  // in phase with the overlap
    }
}

}  // namespace
