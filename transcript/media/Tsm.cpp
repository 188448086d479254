/*
 * Stretches or shortens a run of samples frame by frame. CTsmStream::Process appends input to
 * m_input, passes the first frame through, then has CTsm::FrameStep choose an offset for each
 * later frame, fade it in place against m_overlap and save the tail that follows it for the next
 * one. Samples between m_read and m_write are still held, and they move to the front of the buffer
 * for the next call. Init comes first, then AllocBuffer, and only then does Process accept input;
 * Init also resets speed and steps, so those are set after it.
 */
#include "Tsm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMinRate = 400;      // below: frames and overlaps of less than a few samples
constexpr int kMaxRate = 1000000;  // above: lengths past 16 bits

WORD Length(double seconds, int rate)
{
    return static_cast<WORD>(std::trunc(seconds * rate));
}

int BitLength(unsigned v)
{
    int bits = 0;
    for (; v; v >>= 1)
        ++bits;
    return bits;
}

}  // namespace

// ---- CTsm ----------------------------------------------------------------------------------------

CTsm::~CTsm() = default;

// NaN fails the test too and becomes 1. A step must be at least 1 because Search subtracts it in
// loops that would not end with 0.
WORD CTsm::Step(double value)
{
    if (!(value >= 1))
        return 1;
    return static_cast<WORD>(std::min(value, 65535.0));
}

void CTsm::Init(int rate, int quality)
{
    FreeOverlap();
    m_flags = 0;
    m_rate = rate;
    // A rejected rate leaves m_flags at 0, so AllocOverlap allocates nothing and CTsmStream::Init
    // sees the failure through IsInitialised.
    if (rate < kMinRate || rate > kMaxRate)
        return;
    // At 8000 Hz the base step is 1, L15 120, L125 100 and L10 80, so OV is 40 and S 220. S covers
    // the largest offset plus a frame and the tail saved after it: 100 + 80 + 40.
    m_baseStep = Length(0.000125, rate);
    m_L15 = Length(0.015, rate);
    m_L125 = Length(0.0125, rate);
    m_L10 = Length(0.01, rate);
    m_Hs = m_L10;
    m_offsetStep = m_sampleStep = std::max<WORD>(1, m_baseStep);
    m_OV = static_cast<WORD>(m_L15 - m_L10);
    m_S = static_cast<WORD>(m_L125 + m_L15);
    m_D = 0;
    m_lastOffset = 0;
    // Roughly OV / m_sampleStep products go into each sum in Search; 40 takes 6 bits, which gives
    // a shift of 4. Later step changes leave m_shift as it is.
    const int bits = BitLength(m_OV / m_sampleStep);
    m_shift = bits >= 2 ? bits - 2 : bits;
    SetQuality(quality);
    m_flags = kInitialised;
}

double CTsm::SetSpeed(double factor)
{
    if (!(factor >= 0.25))
        factor = 0.25;
    else if (factor > 4.0)
        factor = 4.0;
    // The hop is a whole number of samples, so GetSpeed can differ from the factor returned here:
    // with L10 80, a factor of 1.33 gives a hop of 106 and a GetSpeed of 1.325.
    m_Hs = std::max<WORD>(1, static_cast<WORD>(std::trunc(m_L10 * factor)));
    m_D = int(m_L10) - int(m_Hs);
    return factor;
}

double CTsm::GetSpeed() const
{
    return m_L10 ? double(m_Hs) / m_L10 : 1.0;
}

int CTsm::SetQuality(int type)
{
    switch (type) {
    case 0:
    case 1: m_routine = Routine::Normalised; return type;
    case 2:
    case 3: m_routine = Routine::Energy; return type;
    case 4:
    case 5:
    case 6: m_routine = Routine::EnergyInteger; return type;
    default: m_routine = Routine::Energy; return 1;
    }
}

int CTsm::SetStepMultipliers(double offsetMultiplier, double sampleMultiplier)
{
    // The fraction of a multiplier is dropped before scaling: at 16000 Hz the base step is 2, so
    // 2.7 gives a step of 4.
    m_offsetStep = Step(std::floor(offsetMultiplier) * m_baseStep);
    m_sampleStep = Step(std::floor(sampleMultiplier) * m_baseStep);
    return StepsResult();
}

int CTsm::SetStepDurations(double offsetSeconds, double sampleSeconds)
{
    m_offsetStep = Step(std::floor(m_rate * offsetSeconds));
    m_sampleStep = Step(std::floor(m_rate * sampleSeconds));
    return StepsResult();
}

void CTsm::GetStepDurations(double* offsetSeconds, double* sampleSeconds) const
{
    if (offsetSeconds)
        *offsetSeconds = m_rate ? double(m_offsetStep) / m_rate : 0;
    if (sampleSeconds)
        *sampleSeconds = m_rate ? double(m_sampleStep) / m_rate : 0;
}

int CTsm::SetSteps(int offsetStep, int sampleStep)
{
    m_offsetStep = std::max<WORD>(1, static_cast<WORD>(offsetStep));
    m_sampleStep = std::max<WORD>(1, static_cast<WORD>(sampleStep));
    return StepsResult();
}

void CTsm::GetSteps(int* offsetStep, int* sampleStep) const
{
    if (offsetStep)
        *offsetStep = m_offsetStep;
    if (sampleStep)
        *sampleStep = m_sampleStep;
}

void CTsm::AllocOverlap()
{
    // A buffer already there is only zeroed. Its size stays right because Init frees it before
    // changing m_OV.
    if (!HasOverlap() && IsInitialised()) {
        m_overlap = std::make_unique<short[]>(m_OV);
        m_flags |= kOverlapAllocated;
    }
    ClearOverlap();
}

void CTsm::FreeOverlap()
{
    m_overlap.reset();
    m_flags &= ~kOverlapAllocated;
}

void CTsm::ClearOverlap()
{
    if (m_overlap)
        std::fill(m_overlap.get(), m_overlap.get() + m_OV, short(0));
    m_lastOffset = 0;
}

void CTsm::FillOverlap(const short* p)
{
    if (m_overlap)
        std::memcpy(m_overlap.get(), p, m_OV * sizeof(short));
}

// Tries offsets from L125 downwards. Only a strictly higher score replaces the best, so equal
// scores keep the larger offset, and 0 is returned when no score is positive, as with silence. The
// overlap must be allocated.
int CTsm::Search(const short* p) const
{
    const short* y = m_overlap.get();
    int best = 0;
    if (m_routine == Routine::Normalised) {
        double bestScore = 0;
        for (int k = m_L125; k >= 0; k -= m_offsetStep) {
            double sxy = 0, sxx = 0, syy = 0;
            for (int n = m_OV - 1; n >= 0; n -= m_sampleStep) {
                const double x = p[k + n], yy = y[n];
                sxy += x * yy;
                sxx += x * x;
                syy += yy * yy;
            }
            const double norm = std::sqrt(sxx * syy);
            const double score = norm != 0 ? sxy / norm : 0;
            if (score > bestScore) {
                bestScore = score;
                best = k;
            }
        }
        return best;
    }
    // Each product is shifted before it is summed; the sums are 64-bit so that loud input
    // cannot wrap them.
    long long bestScore = 0;
    for (int k = m_L125; k >= 0; k -= m_offsetStep) {
        long long cross = 0, energy = 0;
        for (int n = m_OV - 1; n >= 0; n -= m_sampleStep) {
            const int x = p[k + n];
            cross += (x * y[n]) >> m_shift;
            energy += (x * x) >> m_shift;
        }
        // Quiet input can reach 0 here without being silent: with a shift of 4, a sample of 3 adds
        // 9 >> 4 = 0.
        if (energy == 0)
            continue;
        long long score;
        // The tail's own energy is left out because it is the same for each offset and cannot
        // change the ranking. A cross of 200 scores 800 against an energy of 50, but 400 against
        // 100.
        if (m_routine == Routine::Energy) {
            score = static_cast<long long>(double(cross) * double(cross) / double(energy));
        } else {
            // The square of a 64-bit sum may need more than 64 bits.
            score = static_cast<long long>(static_cast<__int128>(cross) * cross / energy);
        }
        // Squaring loses the sign; without this, an offset in opposite phase could win.
        if (cross < 0)
            score = -score;
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

int CTsm::FrameStep(short* p)
{
    // While the speed is unchanged between frame steps, this offset continues the input right
    // after the previous frame, so the fade blends equal samples and no search is needed. At 8000
    // Hz and speed 0.5, m_D is 40: from 0 the offsets go 40, 80, then 120 passes L125 and Search
    // decides.
    int a = m_D + m_lastOffset;
    if (a > m_L125 || a < 0)
        a = Search(p);
    const int ov = m_OV;
    // With OV 40, i = 10 takes 30/40 of the old tail and 10/40 of the new input.
    for (int i = 0; i < ov; ++i)
        p[a + i] = static_cast<short>((m_overlap[i] * (ov - i) + p[a + i] * i) / ov);
    m_lastOffset = a;
    FillOverlap(p + a + m_L10);
    return a;
}

// ---- CTsmStream ----------------------------------------------------------------------------------

CTsmStream::~CTsmStream() = default;

void CTsmStream::Init(int rate, int quality)
{
    Close();
    m_tsm.Init(rate, quality);
    m_flags = m_tsm.IsInitialised() ? kInitialised : 0;
    m_frameCount = 0;
}

int CTsmStream::AllocBuffer(int samples)
{
    if (m_flags & kBuffersAllocated)
        return -2;
    if (!(m_flags & kInitialised))
        return -1;
    m_tsm.AllocOverlap();
    // The extra span leaves room for samples carried over from the previous call beside a full
    // capacity of new ones.
    const unsigned capacity = std::max<unsigned>(samples > 0 ? unsigned(samples) : 0u, 2u * m_tsm.Span());
    m_inputSize = capacity + m_tsm.Span();
    m_input = std::make_unique<short[]>(m_inputSize);
    m_read = m_write = 0;
    m_flags |= kBuffersAllocated;
    return static_cast<int>(capacity);
}

unsigned CTsmStream::FrameNeeds() const
{
    // At 8000 Hz and speed 4 the hop is 320 but the span 220; without the larger of the two,
    // m_read would pass m_write and Held would wrap.
    return static_cast<unsigned>(std::max(m_tsm.Span(), m_tsm.InputHop()));
}

int CTsmStream::Process(const short* in, unsigned count, short* out, int* produced, int flush)
{
    // On this return *produced still holds the capacity, not a sample count.
    if (!(m_flags & kBuffersAllocated) || !produced || (count && !in) || m_inputSize - m_write < count)
        return 2;
    const unsigned capacity = *produced > 0 && out ? unsigned(*produced) : 0u;
    m_outStart = m_outPos = out;
    m_outEnd = out + capacity;
    *produced = 0;
    if (count)
        std::memcpy(m_input.get() + m_write, in, count * sizeof(short));
    m_write += count;

    const unsigned L10 = static_cast<unsigned>(m_tsm.FrameLength());
    const unsigned OV = static_cast<unsigned>(m_tsm.OverlapLength());
    auto room = [this]() { return static_cast<unsigned>(m_outEnd - m_outPos); };
    auto put = [this](const short* p, unsigned n) {
        std::memcpy(m_outPos, p, n * sizeof(short));
        m_outPos += n;
    };
    // The first frame of a stream passes through; the samples after it seed the overlap.
    if (m_frameCount == 0 && Held() >= L10 + OV && room() >= L10) {
        put(m_input.get() + m_read, L10);
        m_read += L10;
        m_tsm.FillOverlap(m_input.get() + m_read);
        m_frameCount = 1;
    }
    // At 8000 Hz and speed 2 with 500 samples held, the first frame leaves 420, then two hops of
    // 160 leave 100: 240 samples written, result 0.
    while (m_frameCount > 0 && Held() >= FrameNeeds() && room() >= L10) {
        short* p = m_input.get() + m_read;
        const int a = m_tsm.FrameStep(p);
        put(p + a, L10);
        m_read += static_cast<unsigned>(m_tsm.InputHop());
    }

    // Decided before the flush or the move below, since both change what Held returns.
    int result;
    if (Held() < FrameNeeds())
        result = 0;
    else if (room() < L10 || (flush && room() < Held()))
        result = 1;
    else
        result = 3;

    if (flush) {
        // Held samples beyond the room left are dropped, as both positions return to 0.
        const unsigned n = std::min(Held(), room());
        put(m_input.get() + m_read, n);
        m_read = m_write = 0;
        m_tsm.ClearOverlap();
        m_frameCount = 0;
    } else {
        const unsigned held = Held();
        // The ranges may overlap, hence memmove. Starting each call with m_read at 0 makes
        // m_inputSize - m_write the whole free space.
        std::memmove(m_input.get(), m_input.get() + m_read, held * sizeof(short));
        m_read = 0;
        m_write = held;
    }
    *produced = static_cast<int>(m_outPos - m_outStart);
    return result;
}

// Keeps the buffers, speed and steps, so Process can go on at once with a new stream.
void CTsmStream::Reset()
{
    m_tsm.ClearOverlap();
    m_frameCount = 0;
    m_read = m_write = 0;
}

void CTsmStream::Close()
{
    m_tsm.FreeOverlap();
    m_input.reset();
    m_inputSize = 0;
    m_read = m_write = 0;
    m_flags &= ~kBuffersAllocated;
}

int CTsmStream::GetMinCapacity() const
{
    return 2 * m_tsm.Span();
}

// Only whole frames count: at 8000 Hz and speed 2, 240 samples out give 3 * 160 + 220 = 700.
// OutputFrom(700) gives 240 back.
int CTsmStream::InputNeededFor(unsigned out) const
{
    const unsigned L10 = static_cast<unsigned>(m_tsm.FrameLength());
    return L10 ? static_cast<int>(out / L10 * unsigned(m_tsm.InputHop()) + unsigned(m_tsm.Span())) : 0;
}

int CTsmStream::OutputFrom(unsigned in) const
{
    const unsigned S = static_cast<unsigned>(m_tsm.Span()), Hs = static_cast<unsigned>(m_tsm.InputHop());
    return Hs && in >= S ? static_cast<int>((in - S) / Hs * unsigned(m_tsm.FrameLength())) : 0;
}

// Counts one hop fewer than InputNeededFor and subtracts what is held: 240 out at 8000 Hz and
// speed 2 gives 540 less Held, negative when more than enough is held.
int CTsmStream::InputStillNeeded(unsigned out) const
{
    const unsigned L10 = static_cast<unsigned>(m_tsm.FrameLength());
    if (!L10 || out < L10)
        return 0;
    return static_cast<int>((long long)m_tsm.InputHop() * (out / L10 - 1) + m_tsm.Span() - (long long)Held());
}

// The counterpart of InputStillNeeded: with nothing held, 540 in gives 80 * (320 / 160 + 1) = 240.
int CTsmStream::OutputAfter(unsigned in, int flag) const
{
    const unsigned S = static_cast<unsigned>(m_tsm.Span()), Hs = static_cast<unsigned>(m_tsm.InputHop());
    if (Held() + in < S || !Hs)
        return flag ? static_cast<int>(Held()) : 0;
    return static_cast<int>(unsigned(m_tsm.FrameLength()) * ((in + Held() - S) / Hs + 1));
}

// ---- CTsmStreamObj -------------------------------------------------------------------------------

CTsmStreamObj::CTsmStreamObj() : m_stream(std::make_unique<CTsmStream>()) {}

CTsmStreamObj::~CTsmStreamObj()
{
    m_stream->Close();
}
