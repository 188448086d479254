#pragma once
// For the serial driver tests: a scripted writer on a pseudo-terminal mapped to COM9 with the
// profile pointing the drivers at it, a source from the catalogue, and polling as a program does.
#include "ScriptedWriter.h"
#include "catalogue/StenoStreamManager.h"

#include "afx/profile.h"
#include "devices/serialports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ptywriter {

constexpr int kPort = 9;

struct WriterOnPort {
    CScriptedWriter writer;
    explicit WriterOnPort(int nBaud = 9600)
    {
        writer.MapToPort(kPort);
        AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kPort);
        AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", nBaud);
    }
    ~WriterOnPort() { AfxSetCommDevicePath(kPort, ""); }
};

struct SourceDeleter {
    void operator()(CStenoStream* p) const { CStenoStreamManager().DeleteStenoStream(p); }
};
using SourcePtr = std::unique_ptr<CStenoStream, SourceDeleter>;
inline SourcePtr NewSource(long nID) { return SourcePtr(CStenoStreamManager().NewStenoStream(nID)); }

// Strokes until the source ends or count came (or the time is up); *pEnded tells which.
inline std::vector<CStroke> Take(CStenoStream& source, size_t count, bool* pEnded = nullptr,
                                 int timeoutMs = 15000)
{
    std::vector<CStroke> strokes;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (strokes.size() < count && std::chrono::steady_clock::now() < end) {
        CStroke s;
        const int r = source.GetStroke(s);
        if (r == StenoStreamReady) {
            strokes.push_back(s);
        } else if (r == StenoStreamEndOfFile) {
            ended = true;
            break;
        } else {
            source.WaitForStroke(50);
        }
    }
    if (pEnded)
        *pEnded = ended;
    return strokes;
}

// Steno text of the strokes, "/" between them.
inline std::string Text(const std::vector<CStroke>& strokes)
{
    std::string s;
    for (const CStroke& k : strokes) {
        if (!s.empty())
            s += "/";
        s += std::string(k.GetStrCompressed(0));
    }
    return s;
}

} // namespace ptywriter
