#pragma once
// What the serial driver tests share: a writer on a pseudo-terminal mapped to COM7, the profile
// pointing the drivers at it, and a source from the catalogue.
#include "ScriptedWriter.h"
#include "catalogue/StenoStreamManager.h"

#include "afx/profile.h"
#include "devices/serialports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

constexpr int kTestPort = 7;

struct WriterOnPort {
    CScriptedWriter writer;
    explicit WriterOnPort(int nBaud = 9600)
    {
        writer.MapToPort(kTestPort);
        AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kTestPort);
        AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", nBaud);
    }
    ~WriterOnPort() { AfxSetCommDevicePath(kTestPort, ""); }
};

// Polls the source as a program does until it gives 0 or count strokes came; every stroke taken.
inline std::vector<CStroke> TakeStrokes(CStenoStream& source, size_t count, int timeoutMs = 8000)
{
    std::vector<CStroke> strokes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (strokes.size() < count && std::chrono::steady_clock::now() < end) {
        CStroke s;
        const int r = source.GetStroke(s);
        if (r == StenoStreamReady)
            strokes.push_back(s);
        else if (r == StenoStreamEndOfFile)
            break;
        else
            source.WaitForStroke(50);
    }
    return strokes;
}

// GetStroke until it gives 0 (the source ended); false when it has not ended in time.
inline bool WaitForEnd(CStenoStream& source, int timeoutMs = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        CStroke s;
        if (source.GetStroke(s) == StenoStreamEndOfFile)
            return true;
        source.WaitForStroke(50);
    }
    return false;
}

struct SourceDeleter {
    void operator()(CStenoStream* p) const { CStenoStreamManager().DeleteStenoStream(p); }
};
using SourcePtr = std::unique_ptr<CStenoStream, SourceDeleter>;

inline SourcePtr NewSource(long nID) { return SourcePtr(CStenoStreamManager().NewStenoStream(nID)); }
