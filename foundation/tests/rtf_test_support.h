/*
 * Gives the RTF tests a parser client that writes down what the parser tells it and can be made to
 * fail at a chosen point. The callbacks pass through Add, which numbers and records them; Trace
 * then joins the lines with '|' for comparison with one expected string. A test sets the public
 * fields before it runs the parser and reads them afterwards.
 */
#pragma once
// Shared pieces of the RTF reader tests: a client that records every callback as one line.
#include "rtf/RtfControlWords.h"
#include "rtf/RtfParser.h"

#include <string>
#include <vector>

namespace rtftest {

// Client codes of the recording client's table.
enum : int {
    kCodePar = 1, kCodeTab = 2, kCodeLine = 3,
    kCodeRtf = 100, kCodeFs = 101, kCodeBold = 102,
    kCodeCxs = 200, kCodeCxt = 201,
    kCodeEmdash = 300,
};

class CRecordingClient : public CRtfParserClient {
public:
    // Rows may stand in any order, since RtfBuildTransTbl sorts them by token id. The second value
    // is the parameter used when the word has none, so a bare "\fs" counts as 24.
    CRecordingClient()
        : m_table(RtfBuildTransTbl({
              {szRTFCW_rtf, 1, RTFKIND_PROPERTY, kCodeRtf},
              {szRTFCW_fs, 24, RTFKIND_PROPERTY, kCodeFs},
              {szRTFCW_b, 1, RTFKIND_PROPERTY, kCodeBold},
              {szRTFCW_par, 0, RTFKIND_SPECIALCHAR, kCodePar},
              {szRTFCW_tab, 0, RTFKIND_SPECIALCHAR, kCodeTab},
              {szRTFCW_line, 0, RTFKIND_SPECIALCHAR, kCodeLine},
              {szRTFCW_cxs, 0, RTFKIND_DESTINATION, kCodeCxs},
              {szRTFCW_cxt, 0, RTFKIND_DESTINATION, kCodeCxt},
              {szRTFCW_emdash, 0, RTFKIND_SPECIALCONTROL, kCodeEmdash},
          }))
    {
    }

    long PostParserStart() override { Add("start"); return m_nStartResult; }
    long PostParserStop() override { Add("stop"); return 0; }
    long PushState() override
    {
        Add("push");
        ++m_nDepth;
        // The depth has already been raised when the limit is checked: with a limit of 2 the third
        // push fails, and m_nDepth then stays at 3 unless a pop follows. A limit of 0 means none.
        return (m_nMaxDepth > 0 && m_nDepth > m_nMaxDepth) ? 1 : 0;
    }
    long PopState() override
    {
        Add("pop");
        --m_nDepth;
        return 0;
    }
    long OutputSpecialChar(int nCode) override { return Add("char " + std::to_string(nCode)); }
    long OutputSpecialControl(int nCode) override { return Add("ctrl " + std::to_string(nCode)); }
    long OutputText(const char* pszText, bool bFlag) override
    {
        // Measured even when recording is off, so a large input can be checked without storing its
        // trace.
        m_nLongestText = std::max(m_nLongestText, static_cast<int>(std::string(pszText).size()));
        return Add(std::string("text ") + (bFlag ? "+" : "") + "[" + pszText + "]");
    }
    long OutputProperty(int nCode, int nValue) override
    {
        return Add("prop " + std::to_string(nCode) + " " + std::to_string(nValue));
    }
    void SetDest(int nCode) override
    {
        m_nDest = nCode;
        Add("dest " + std::to_string(nCode));
    }
    int GetDest() override { return m_nDest; }
    // Points into m_table, so the vector must not change while a parser uses it.
    RTFTransTblEntry* GetTransTbl() override { return m_table.data(); }
    int GetTransTblEntries() override { return static_cast<int>(m_table.size()); }

    std::string Trace() const
    {
        std::string s;
        for (const auto& line : m_trace) {
            if (!s.empty())
                s += '|';
            s += line;
        }
        return s;
    }

    std::vector<RTFTransTblEntry> m_table;
    std::vector<std::string> m_trace;
    bool m_bRecord = true;
    long m_nStartResult = 0;
    long m_nFailOn = 0;          // callback number (1-based) that returns m_nFailResult
    long m_nFailResult = 0;
    long m_nCalls = 0;
    int m_nMaxDepth = 0;         // PushState past this depth returns 1
    long long m_nDepth = 0;
    int m_nDest = 0;
    int m_nLongestText = 0;

private:
    long Add(const std::string& line)
    {
        // Counts before the recording switch is tested, so callback numbers do not depend on
        // m_bRecord. Start, stop, push, pop and destination calls are counted too but ignore the
        // result, so m_nFailOn works only on the Output callbacks.
        ++m_nCalls;
        if (m_bRecord)
            m_trace.push_back(line);
        return (m_nFailOn != 0 && m_nCalls == m_nFailOn) ? m_nFailResult : 0;
    }
};

}  // namespace rtftest
