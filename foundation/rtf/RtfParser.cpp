/*
 * Reads RTF as a stream of tokens and passes each to a client as text, a property, a special
 * character, a destination or a group change. RtfBuildTransTbl makes a table sorted by token id,
 * the client supplies such a table, and the parser searches it to choose the callback. Run
 * brackets the work with the client's start and stop calls, and Parse loops until the end token or
 * the first nonzero result. A parser reads once: Run releases the scanner when it ends.
 */
#include "rtf/RtfParser.h"

#include <algorithm>
#include <cstring>
#include <new>

// Builds the table LookupToken searches. A count of 0 or less gives an empty table, even with a
// null pRows; a null pRows with rows to read, a word without a token id or two words with the same
// id throw.
std::vector<RTFTransTblEntry> RtfBuildTransTbl(const RTFTransTblName* pRows, int nRows)
{
    std::vector<RTFTransTblEntry> table;
    if (nRows <= 0)
        return table;
    if (!pRows)
        AfxThrowInvalidArgException();
    table.reserve(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i) {
        const int id = RtfTokenId(pRows[i].pszWord);
        if (id == RTFTOKEN_UNKNOWN)
            AfxThrowInvalidArgException();
        table.push_back({id, pRows[i].nDefaultParm, pRows[i].nKind, pRows[i].nCode});
    }
    // LookupToken searches by halving, so the table must be in ascending order of id.
    std::sort(table.begin(), table.end(),
              [](const RTFTransTblEntry& a, const RTFTransTblEntry& b) { return a.nTokenId < b.nTokenId; });
    // After sorting, equal ids are neighbours, so one pass finds every duplicate; with two rows
    // for one id the search could return either.
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i].nTokenId == table[i - 1].nTokenId)
            AfxThrowInvalidArgException();
    return table;
}

std::vector<RTFTransTblEntry> RtfBuildTransTbl(std::initializer_list<RTFTransTblName> rows)
{
    return RtfBuildTransTbl(rows.begin(), static_cast<int>(rows.size()));
}

// ---------------------------------------------------------------------------------------------

CRtfParserClient::~CRtfParserClient() = default;

// The default hooks return 0, which means go on. A nonzero result here makes Run skip the scanner
// and the parsing.
long CRtfParserClient::PostParserStart()
{
    return 0;
}

// Run ignores this result, so a client cannot report a failure from here.
long CRtfParserClient::PostParserStop()
{
    return 0;
}

// A nonzero result from this or PushState ends Parse and becomes the result of Run.
long CRtfParserClient::PopState()
{
    return 0;
}

long CRtfParserClient::PushState()
{
    return 0;
}

CString CRtfParserClient::GetErrorText(long nCode)
{
    switch (nCode) {
    case 1:
        return "Not enough memory to store character properties.";
    case 2:
        return "Not enough memory to store document properties.";
    case 3:
        return "Not enough memory to store paragraph properties.";
    default: {
        CString s;
        s.Format("Undefined ParserClient Error (%d)", static_cast<int>(nCode));
        return s;
    }
    }
}

void CRtfParserClient::HandleError(int nCode)
{
    AfxMessageBox(GetErrorText(nCode), MB_OK);
}

// Replaces one part of the date and keeps the other two, so a full date takes three calls. Codes 5
// and 8 set the day, 36 the month and 65 the year; any other code leaves date as it was, time of
// day included.
void CRtfParserClient::SetTime(CTime32& date, int nCode, int nValue)
{
    unsigned long nYear = static_cast<unsigned long>(date.GetYear());
    unsigned long nMonth = static_cast<unsigned long>(date.GetMonth());
    unsigned long nDay = static_cast<unsigned long>(date.GetDay());
    switch (nCode) {
    case 5:
    case 8:
        nDay = static_cast<unsigned long>(nValue);
        break;
    case 36:
        nMonth = static_cast<unsigned long>(nValue);
        break;
    case 65:
        nYear = static_cast<unsigned long>(nValue);
        break;
    default:
        return;
    }
    // The time of day becomes midnight; -1 leaves it to the C library to decide whether daylight
    // saving applies.
    date = CTime32(nYear, nMonth, nDay, 0, 0, 0, -1);
}

// ---------------------------------------------------------------------------------------------

CRtfParser::CRtfParser(CFile& file, CRtfParserClient* pClient) : m_pFile(&file), m_pClient(pClient)
{
    if (m_pClient) {
        m_pTransTbl = m_pClient->GetTransTbl();
        // Without a table, or with a negative count, there are no entries: each control word is
        // then unknown and skipped.
        m_nTransTblEntries = m_pTransTbl ? std::max(0, m_pClient->GetTransTblEntries()) : 0;
    }
    InitScanner();
}

CRtfParser::~CRtfParser() = default;

void CRtfParser::InitScanner()
{
    // A failed allocation leaves the pointer null, which Run reports as error 2.
    m_pScanner.reset(new (std::nothrow) CRtfScanner(*m_pFile));
}

// Returns 0 at the end of the text, 1 without a client, 2 without a scanner, or else the first
// nonzero result of the client or the scanner. A second call after a finished run finds no scanner
// and returns 2.
long CRtfParser::Run(bool bFlag)
{
    if (!m_pScanner) {
        HandleError(2);
        return 2;
    }
    if (!m_pClient) {
        HandleError(1);
        return 1;
    }
    m_bFlag = bFlag;

    // Whatever happens, the scanner is released and this parser does not run again.
    struct CRunEnd {
        CRtfParser* p;
        // Runs on an exception too. On the normal path the scanner may have been stopped already,
        // so its Stop must accept a second call.
        ~CRunEnd()
        {
            if (p->m_pScanner)
                p->m_pScanner->Stop();
            p->m_pScanner.reset();
        }
    } end{this};

    long r = m_pClient->PostParserStart();
    if (r == 0) {
        r = m_pScanner->Start();
        if (r == 0)
            r = Parse();
        m_pScanner->Stop();
    }
    // Called after a failed start or parse as well, so the client can finish its work; an
    // exception skips it.
    m_pClient->PostParserStop();
    return r;
}

// Works on the token at position 0 and removes it only after its callback has succeeded. Positions
// 1 and 2 are looked at ahead of time to recognise an optional group.
long CRtfParser::Parse()
{
    for (;;) {
        CRtfToken* pToken = m_pScanner->GetToken(0);
        const int id = pToken->GetType();
        if (id == RTFTOKEN_END)
            return 0;

        long r = 0;
        if (id == RTFTOKEN_TEXT) {
            r = OutputTextPieces(pToken);
        } else if (id == RTFTOKEN_GROUPBEGIN) {
            // "\*" marks a destination that a reader may ignore. If the word after it is not in
            // the table, the whole group is dropped; otherwise it is handled like any other group.
            if (m_pScanner->GetToken(1)->GetType() == RTFTOKEN_FIRSTWORD + 1) {  // "{\*"
                RTFTransTblEntry row;
                GetTransTblEntry(m_pScanner->GetToken(2)->GetType(), row);
                if (row.nTokenId == 0) {
                    r = ConsumeGroup();
                    if (r != 0)
                        return r;
                    // ConsumeGroup has already moved on, so the ConsumeToken below would take one
                    // token too many. The group had no PushState, so the code relies on its
                    // closing brace being consumed with it.
                    continue;
                }
            }
            r = PushState();
        } else if (id == RTFTOKEN_GROUPEND) {
            r = PopState();
        } else {
            RTFTransTblEntry row;
            GetTransTblEntry(id, row);
            // An id of 0 means not found: the unknown word is consumed without a callback, and
            // reading goes on after it.
            if (row.nTokenId != 0) {
                switch (row.nKind) {
                case RTFKIND_SPECIALCHAR:
                    r = m_pClient->OutputSpecialChar(row.nCode);
                    break;
                case RTFKIND_DESTINATION:
                    // SetDest gives no result to r, so choosing a destination cannot stop the
                    // parse.
                    m_pClient->SetDest(row.nCode);
                    break;
                case RTFKIND_PROPERTY: {
                    const int n = pToken->GetNumParm();
                    // A word without a number takes the default of its row, while an explicit 0 is
                    // passed on: "\b" and "\b0" reach the client with different values if the
                    // default is 1.
                    r = ApplyPropChange(row.nCode, n == RTF_NO_PARAM ? row.nDefaultParm : n);
                    break;
                }
                case RTFKIND_SPECIALCONTROL:
                    r = ApplySpecialControl(row.nCode);
                    break;
                default:
                    // Reached when a table row has a kind other than the four above;
                    // RtfBuildTransTbl does not check kinds.
                    HandleError(5100);
                    return 5100;
                }
            }
        }
        if (r != 0)
            return r;
        r = ConsumeToken(0);
        if (r != 0)
            return r;
    }
}

long CRtfParser::OutputTextPieces(CRtfToken* pToken)
{
    // A text with NUL bytes (from "\'00" or raw) reaches the client as the pieces between them,
    // so that nothing after a NUL is lost to the terminated-text callback.
    const char* p = pToken->GetText();
    const int n = pToken->GetLength();
    // Without a NUL the text goes out in one call, even when it is empty.
    if (!std::memchr(p, 0, static_cast<size_t>(n)))
        return OutputText(p);
    // Each strlen stops at the next NUL, the last one at the terminator behind the text, which
    // must be there. For "ab", two NULs and "cd" (n is 6), i goes 0, 3, 4, 7: "ab" and "cd" are
    // sent and the empty piece between them is skipped.
    for (int i = 0; i < n;) {
        const int nPiece = static_cast<int>(std::strlen(p + i));
        if (nPiece > 0) {
            const long r = OutputText(p + i);
            if (r != 0)
                return r;
        }
        i += nPiece + 1;
    }
    return 0;
}

// Once Run has released the scanner this returns null, and the two Consume functions return 0.
CRtfToken* CRtfParser::GetToken(int i) const
{
    return m_pScanner ? m_pScanner->GetToken(i) : nullptr;
}

long CRtfParser::ConsumeToken(int i)
{
    return m_pScanner ? m_pScanner->ConsumeToken(i) : 0;
}

long CRtfParser::ConsumeGroup()
{
    return m_pScanner ? m_pScanner->ConsumeGroup() : 0;
}

// A null text counts as success and does not reach the client. m_bFlag is the value given to Run,
// the same for every piece.
long CRtfParser::OutputText(const char* pszText)
{
    return pszText ? m_pClient->OutputText(pszText, m_bFlag) : 0;
}

long CRtfParser::PushState()
{
    return m_pClient->PushState();
}

long CRtfParser::PopState()
{
    return m_pClient->PopState();
}

long CRtfParser::ApplyPropChange(int nCode, int nValue)
{
    return m_pClient->OutputProperty(nCode, nValue);
}

long CRtfParser::ApplySpecialControl(int nCode)
{
    return m_pClient->OutputSpecialControl(nCode);
}

// A miss fills the entry with zeros, and Parse tests nTokenId for 0, so a real row must not have
// id 0.
void CRtfParser::GetTransTblEntry(int nId, RTFTransTblEntry& entry) const
{
    const int i = LookupToken(nId, m_pTransTbl, m_nTransTblEntries);
    if (i < 0) {
        entry = RTFTransTblEntry{0, 0, 0, 0};
        return;
    }
    entry = m_pTransTbl[i];
}

// Returns the index of nId or -1. With ids 3, 7, 9, 12 and nId 9, mid is first 1 (7 is too small),
// then 2, the match. A count of 0 makes hi -1, so the loop does not start.
int CRtfParser::LookupToken(int nId, const RTFTransTblEntry* pTable, int nCount)
{
    if (!pTable)
        return -1;
    int lo = 0;
    int hi = nCount - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int v = pTable[mid].nTokenId;
        if (v == nId)
            return mid;
        if (v < nId)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void CRtfParser::HandleError(int nCode)
{
    AfxMessageBox(GetErrorText(nCode), MB_OK);
}

// Codes 1 and 2 are the ones Run reports itself; 5100 from Parse gets the default text with its
// number.
CString CRtfParser::GetErrorText(int nCode)
{
    switch (nCode) {
    case 1:
        return "Not enough memory to allocate the parser's client.";
    case 2:
        return "Not enough memory to allocate the parser's scanner.";
    default: {
        CString s;
        s.Format("Undefined Scanner Error (%d)", nCode);
        return s;
    }
    }
}
