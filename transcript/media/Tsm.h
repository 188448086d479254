#pragma once
// Time-scale modification of 16-bit mono PCM: playback at another speed without a change of
// pitch, by overlap-add with a correlation search. Frames of 10 ms of output are cut from the
// input every speed x 10 ms and joined to the previous frame by a short linear cross-fade, each
// placed where its start best matches the previous frame's tail. All lengths are in samples.
#include "afx/wintypes.h"

#include <memory>

// The algorithm: its lengths, its search and its overlap buffer.
class CTsm {
public:
    CTsm() = default;
    virtual ~CTsm();
    CTsm(const CTsm&) = delete;
    CTsm& operator=(const CTsm&) = delete;

    // Lengths for the rate, speed 1, the search of the quality type. A rate too low for a
    // frame of one sample leaves the object uninitialised.
    void Init(int rate, int quality);
    // Clamped to 0.25 ... 4.0; the clamped factor.
    double SetSpeed(double factor);
    double GetSpeed() const;
    // 0, 1: normalised correlation; 2, 3: energy-normalised correlation; 4, 5, 6: the same in
    // integer arithmetic. Any other type: that of 2 and 3, and the result is 1.
    int SetQuality(int type);
    // The three return (offset step << 16) | sample step.
    int SetStepMultipliers(double offsetMultiplier, double sampleMultiplier);
    int SetStepDurations(double offsetSeconds, double sampleSeconds);
    void GetStepDurations(double* offsetSeconds, double* sampleSeconds) const;
    int SetSteps(int offsetStep, int sampleStep);
    void GetSteps(int* offsetStep, int* sampleStep) const;

    bool IsInitialised() const { return (m_flags & kInitialised) != 0; }
    bool HasOverlap() const { return (m_flags & kOverlapAllocated) != 0; }
    // The overlap buffer, zeroed, and the last offset 0 (allocated when absent).
    void AllocOverlap();
    void FreeOverlap();
    void ClearOverlap();
    // The overlap buffer from OV samples at p.
    void FillOverlap(const short* p);
    // One frame at p (S samples there): cross-fades p in place; the frame is p[a] ... p[a + L10 - 1].
    int FrameStep(short* p);
    // The search routine's offset (0 ... L125) for the input at p.
    int Search(const short* p) const;

    int Rate() const { return m_rate; }
    int FrameLength() const { return m_L10; }    // L10
    int InputHop() const { return m_Hs; }        // Hs
    int Span() const { return m_S; }             // S = L125 + L15
    int OverlapLength() const { return m_OV; }   // OV = L15 - L10
    int SearchRange() const { return m_L125; }   // L125
    int Shift() const { return m_shift; }

private:
    enum Flags { kInitialised = 1, kOverlapAllocated = 2 };
    enum class Routine { Normalised, Energy, EnergyInteger };

    static WORD Step(double value);
    int StepsResult() const { return (int(m_offsetStep) << 16) | m_sampleStep; }

    int m_rate = 0;
    WORD m_L15 = 0, m_L125 = 0, m_L10 = 0, m_Hs = 0;
    WORD m_offsetStep = 1, m_sampleStep = 1, m_baseStep = 0;
    int m_lastOffset = 0;
    std::unique_ptr<short[]> m_overlap;
    int m_flags = 0;
    int m_shift = 0;
    WORD m_OV = 0, m_S = 0;
    int m_D = 0;
    Routine m_routine = Routine::Energy;
};

// A buffered stream around a CTsm: input of any length in, an output buffer filled.
class CTsmStream {
public:
    CTsmStream() = default;
    virtual ~CTsmStream();
    CTsmStream(const CTsmStream&) = delete;
    CTsmStream& operator=(const CTsmStream&) = delete;

    // Initialised for the rate, buffers released, a new stream.
    void Init(int rate, int quality);
    double SetSpeed(double factor) { return m_tsm.SetSpeed(factor); }
    int SetQuality(int type) { return m_tsm.SetQuality(type); }
    int SetStepMultipliers(double a, double b) { return m_tsm.SetStepMultipliers(a, b); }
    // -2 when allocated already, -1 when not initialised; else the input capacity,
    // max(samples, 2 x S).
    int AllocBuffer(int samples);
    // Takes count samples and writes what it can to out; *produced holds the output capacity
    // on entry and the samples written on return. 2: the input does not fit (nothing taken);
    // 0: fewer samples held than the next frame needs; 1: the output is full; 3 otherwise.
    // flush: the samples held follow unchanged and the next call starts a new stream.
    int Process(const short* in, unsigned count, short* out, int* produced, int flush);
    double GetSpeed() const { return m_tsm.GetSpeed(); }
    int SetStepDurations(double a, double b) { return m_tsm.SetStepDurations(a, b); }
    void GetStepDurations(double* a, double* b) const { m_tsm.GetStepDurations(a, b); }
    int SetSteps(int a, int b) { return m_tsm.SetSteps(a, b); }
    void GetSteps(int* a, int* b) const { m_tsm.GetSteps(a, b); }
    void Reset();
    // Frees the buffers; the stream stays initialised.
    void Close();
    int GetMinCapacity() const;
    int InputNeededFor(unsigned out) const;
    // 0 for fewer than S input samples.
    int OutputFrom(unsigned in) const;
    int InputStillNeeded(unsigned out) const;
    int OutputAfter(unsigned in, int flag) const;

private:
    enum Flags { kInitialised = 1, kBuffersAllocated = 2 };

    unsigned Held() const { return m_write - m_read; }
    // Input a frame step needs held: its span, and at least the hop it moves on by.
    unsigned FrameNeeds() const;

    CTsm m_tsm;
    std::unique_ptr<short[]> m_input;
    unsigned m_inputSize = 0;
    unsigned m_read = 0, m_write = 0;
    short* m_outStart = nullptr;
    short* m_outPos = nullptr;
    short* m_outEnd = nullptr;
    int m_frameCount = 0;
    int m_flags = 0;
};

// The handle the media thread owns: one stream, made with it and closed and deleted with it.
class CTsmStreamObj {
public:
    CTsmStreamObj();
    virtual ~CTsmStreamObj();
    CTsmStreamObj(const CTsmStreamObj&) = delete;
    CTsmStreamObj& operator=(const CTsmStreamObj&) = delete;

    void Init(int rate, int quality) { m_stream->Init(rate, quality); }
    double SetSpeed(double factor) { return m_stream->SetSpeed(factor); }
    int SetQuality(int type) { return m_stream->SetQuality(type); }
    int SetStepMultipliers(double a, double b) { return m_stream->SetStepMultipliers(a, b); }
    int AllocBuffer(int samples) { return m_stream->AllocBuffer(samples); }
    int Process(const short* in, unsigned count, short* out, int* produced, int flush)
    {
        return m_stream->Process(in, count, out, produced, flush);
    }
    double GetSpeed() const { return m_stream->GetSpeed(); }
    int SetStepDurations(double a, double b) { return m_stream->SetStepDurations(a, b); }
    void GetStepDurations(double* a, double* b) const { m_stream->GetStepDurations(a, b); }
    int SetSteps(int a, int b) { return m_stream->SetSteps(a, b); }
    void GetSteps(int* a, int* b) const { m_stream->GetSteps(a, b); }
    void Reset() { m_stream->Reset(); }
    void Close() { m_stream->Close(); }
    int GetMinCapacity() const { return m_stream->GetMinCapacity(); }
    int InputNeededFor(unsigned out) const { return m_stream->InputNeededFor(out); }
    int OutputFrom(unsigned in) const { return m_stream->OutputFrom(in); }
    int InputStillNeeded(unsigned out) const { return m_stream->InputStillNeeded(out); }
    int OutputAfter(unsigned in, int flag) const { return m_stream->OutputAfter(in, flag); }

private:
    std::unique_ptr<CTsmStream> m_stream;
};
