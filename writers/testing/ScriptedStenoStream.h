// A steno source whose driver steps follow a script, for tests of the framework and of anything
// that polls a source.
//
//   CScriptedStenoStream source;                 // writer type 2 unless given
//   source.OpenResult(1).Strokes({"KAT", "-T"}).Code(2).Stroke("TKOG").End();
//   ASSERT_EQ(source.Open(), 1);
//   ... GetStroke until it gives 0 ...
//   source.Close();
//
// Reads take the script's steps in order: a stroke (1), a code (returned as it is), the end (0).
// When the script runs out a read returns 0, or 2 in live mode, where Feed (any thread) hands
// strokes to the next reads and wakes the worker at once. Every step is recorded with the thread
// it ran on ("caller" for the thread that constructed the source, else "worker").
#pragma once

#include "stream/StenoStream.h"

#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CScriptedStenoStream : public CStenoStream {
public:
    explicit CScriptedStenoStream(long nID = 2, int nReadDelay = 5);
    ~CScriptedStenoStream() override;

    // Script, before Open.
    CScriptedStenoStream& PreThreadStart(int nResult);
    CScriptedStenoStream& OpenResult(int nResult);
    CScriptedStenoStream& Stroke(const CStroke& stroke);
    CScriptedStenoStream& Stroke(const char* pszSteno);
    CScriptedStenoStream& Strokes(std::initializer_list<const char*> steno);
    CScriptedStenoStream& Code(int nCode);
    CScriptedStenoStream& End();
    // The worker writes the text through DebugMessage, then goes on to the next step.
    CScriptedStenoStream& Log(const char* pszText);
    // With live on, a read past the script returns 2 (or a fed stroke) instead of 0.
    CScriptedStenoStream& Live(bool bLive = true);
    // Keeps the time stamps the strokes carry (as file sources do).
    CScriptedStenoStream& KeepTimeStamps(bool bKeep = true);

    // Any thread, live mode: the stroke is read next and the worker woken.
    void Feed(const CStroke& stroke);
    // Any thread: the next read past the script ends the source.
    void EndFeed();

    // "DoPreThreadStart@caller", "OpenStream@worker", "GetFirstStroke@worker" ...
    std::vector<std::string> Calls() const;
    // The calls are also appended here, which outlives the source (read it once the source is
    // gone).
    void ShareCalls(std::shared_ptr<std::vector<std::string>> calls);
    int CountOf(const std::string& call) const;

    using CStenoStream::DebugMessage;
    using CStenoStream::GetQueuedCount;
    using CStenoStream::GetReadDelay;
    using CStenoStream::SetReadDelay;

protected:
    void SetStrokeTimeStamp(CStroke& stroke) override;
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int OpenStream() override;
    void CloseStream() override;
    int DoPreThreadStart() override;
    void DoPostThreadEnd() override;

private:
    struct Step {
        int code;  // 1 with the stroke
        CStroke stroke;
        std::string log;  // a Log step when not empty
    };
    int Read(CStroke& stroke, const char* pszCall);
    void Record(const char* pszCall);

    mutable std::mutex m_mutex;
    std::thread::id m_caller;
    int m_nPreThreadStart = StenoStreamReady;
    int m_nOpenResult = StenoStreamReady;
    std::deque<Step> m_script;
    std::deque<CStroke> m_fed;
    bool m_bLive = false;
    bool m_bFeedEnded = false;
    bool m_bKeepTimeStamps = false;
    std::vector<std::string> m_calls;
    std::shared_ptr<std::vector<std::string>> m_shared;
};
