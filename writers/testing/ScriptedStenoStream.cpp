/*
 * Plays a prepared script as a steno source, with no device behind it. Chained calls queue
 * strokes, result codes and log texts; the base class's worker then runs the overridden steps, and
 * each read takes the next script entry, then fed strokes, then reports "not ready" or the end.
 * The driver steps also record their name and calling thread, so the order of calls can be checked
 * afterwards. One mutex guards the script, feed, settings and call list, which both threads use.
 */
#include "ScriptedStenoStream.h"

#include <algorithm>

CScriptedStenoStream::CScriptedStenoStream(long nID, int nReadDelay)
    : CStenoStream(nID), m_caller(std::this_thread::get_id())
{
    SetReadDelay(nReadDelay);
}

CScriptedStenoStream::~CScriptedStenoStream()
{
    // The worker calls this class's overrides and uses its members, so it must stop before they
    // are destroyed.
    Close();
}

CScriptedStenoStream& CScriptedStenoStream::PreThreadStart(int nResult)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nPreThreadStart = nResult;
    return *this;
}

CScriptedStenoStream& CScriptedStenoStream::OpenResult(int nResult)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nOpenResult = nResult;
    return *this;
}

CScriptedStenoStream& CScriptedStenoStream::Stroke(const CStroke& stroke)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back({StenoStreamReady, stroke, {}});
    return *this;
}

CScriptedStenoStream& CScriptedStenoStream::Stroke(const char* pszSteno)
{
    return Stroke(CStroke(CString(pszSteno), CStroke::layoutNormal));
}

CScriptedStenoStream& CScriptedStenoStream::Strokes(std::initializer_list<const char*> steno)
{
    for (const char* s : steno)
        Stroke(s);
    return *this;
}

CScriptedStenoStream& CScriptedStenoStream::Code(int nCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back({nCode, CStroke(), {}});
    return *this;
}

CScriptedStenoStream& CScriptedStenoStream::End()
{
    return Code(StenoStreamEndOfFile);
}

CScriptedStenoStream& CScriptedStenoStream::Log(const char* pszText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read knows a log entry by its non-empty text, so null or empty text becomes a space;
    // otherwise it would be delivered as a blank stroke.
    m_script.push_back({StenoStreamReady, CStroke(), pszText && *pszText ? pszText : " "});
    return *this;
}

void CScriptedStenoStream::ShareCalls(std::shared_ptr<std::vector<std::string>> calls)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shared = std::move(calls);
}

CScriptedStenoStream& CScriptedStenoStream::Live(bool bLive)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bLive = bLive;
    return *this;
}

CScriptedStenoStream& CScriptedStenoStream::KeepTimeStamps(bool bKeep)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bKeepTimeStamps = bKeep;
    return *this;
}

void CScriptedStenoStream::Feed(const CStroke& stroke)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fed.push_back(stroke);
    }
    // Ends the worker's read delay early, after the lock is released so that the worker can take
    // it at once.
    WakeWorker();
}

void CScriptedStenoStream::EndFeed()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFeedEnded = true;
    }
    WakeWorker();
}

std::vector<std::string> CScriptedStenoStream::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

int CScriptedStenoStream::CountOf(const std::string& call) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Matches the whole recorded text, thread suffix included, such as "OpenStream@worker".
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call));
}

void CScriptedStenoStream::Record(const char* pszCall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caller is the thread that constructed the source; any other thread counts as the worker.
    m_calls.push_back(std::string(pszCall) + (std::this_thread::get_id() == m_caller ? "@caller" : "@worker"));
    if (m_shared)
        m_shared->push_back(m_calls.back());
}

int CScriptedStenoStream::Read(CStroke& stroke, const char* pszCall)
{
    Record(pszCall);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Log entries do not use up a read: those at the front are all written, then the same call
    // goes on to the next entry.
    while (!m_script.empty() && !m_script.front().log.empty()) {
        const std::string text = m_script.front().log;
        m_script.pop_front();
        // The text was copied first, so the entry can go and the base class can log without this
        // mutex being held.
        lock.unlock();
        DebugMessage(text.c_str());
        lock.lock();
    }
    if (!m_script.empty()) {
        const Step step = m_script.front();
        m_script.pop_front();
        // Other codes leave the caller's stroke untouched. A script of a stroke, code 2 and the
        // end reads as 1, 2, 0.
        if (step.code == StenoStreamReady)
            stroke = step.stroke;
        return step.code;
    }
    if (!m_fed.empty()) {
        stroke = m_fed.front();
        m_fed.pop_front();
        return StenoStreamReady;
    }
    // Reached once script and feed are both empty, so EndFeed after two fed strokes still gives 1,
    // 1, then 0.
    return m_bLive && !m_bFeedEnded ? StenoStreamNotReady : StenoStreamEndOfFile;
}

void CScriptedStenoStream::SetStrokeTimeStamp(CStroke& stroke)
{
    bool keep;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keep = m_bKeepTimeStamps;
    }
    if (!keep)
        CStenoStream::SetStrokeTimeStamp(stroke);
}

int CScriptedStenoStream::GetNextStroke(CStroke& stroke)
{
    return Read(stroke, "GetNextStroke");
}

int CScriptedStenoStream::GetFirstStroke(CStroke& stroke)
{
    return Read(stroke, "GetFirstStroke");
}

int CScriptedStenoStream::OpenStream()
{
    // Record takes the same non-recursive mutex, so it must finish before the lock below.
    Record("OpenStream");
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nOpenResult;
}

void CScriptedStenoStream::CloseStream()
{
    Record("CloseStream");
}

int CScriptedStenoStream::DoPreThreadStart()
{
    Record("DoPreThreadStart");
    int result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = m_nPreThreadStart;
    }
    // A scripted failure returns before the base class opens its debug aids.
    if (result != StenoStreamReady)
        return result;
    return CStenoStream::DoPreThreadStart();
}

void CScriptedStenoStream::DoPostThreadEnd()
{
    Record("DoPostThreadEnd");
    CStenoStream::DoPostThreadEnd();
}
