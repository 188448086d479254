/*
 * Looks up writer commands and their parameter choices by code, name or keyword, and lists them
 * one at a time. Fixed tables are scanned linearly, with ParamTable choosing the table for a
 * command code. Run Macro instead reads rows of a recordset, and Keyboard Command asks the
 * keyboard table. The First methods reset a cursor held in the object and the Next methods advance
 * it, so a Next call relies on an earlier First call. Macro listing also depends on the
 * recordset's current row, which the macro lookups share.
 */
#include "Commands.h"

#include "CmdDatabase.h"
#include "afx/strres.h"

#include <cstring>

namespace {

// One row of the dispatch in ParamTable, linking a group of command codes to the parameter table
// they share.
struct SParamUse {
    // An initializer_list is only a view of its elements. Brace-initialising the row directly
    // keeps the backing array alive as long as the row; a copied row would still point at the
    // original's elements.
    std::initializer_list<int> codes;
    const CCommandStruct* pTable;
    // Rows the command may use, counted from the start of pTable. It can be less than the array
    // length: Caps Lock uses 4 of the 5 format rows, so a search on its behalf never reaches the
    // fifth.
    int nCount;
};

// Takes the array by reference, so the length comes from its declared bound, such as 2 for
// m_pFlushParam. A plain pointer does not compile here, which prevents a wrong count.
template <std::size_t N>
constexpr int CountOf(const CCommandStruct (&)[N]) {
    return static_cast<int>(N);
}

// Description texts keyed by string ID. A catalogue row refers to one through nDescID, so an ID
// changed here must change there too.
const AFX_STRING_RESOURCE kStrings[] = {
    {670, "Delete the last translation then go back to the last bookmark and replace the word or translation before it "
          "with the deleted one."},
    {671, "Remove the last bookmark from the transcript."},
    {672, "Go to the last bookmark and Toggle Alternate Word on the word that precedes it."},
    {673, "Go to the last bookmark and delete any spaces between the two words that precede it."},
    {674, "Last Word:  Search for the first uncapitalized word preceding the last bookmark then capitalize it.\r\n\r\n"
          "Last Word Only: Capitalize the word immediately preceding the last bookmark."},
    {675, "Go to the last bookmark and hyphenate the previous words."},
    {676, "Go to the last bookmark in the transcript and create an interrupted question."},
    {677, "Go to the last bookmark and delete the word or translation that precedes it."},
    {678, "Resolve the last conflict and make a job dictionary entry for the chosen text."},
};
// Constructed during static initialisation, under the same module constant that
// GetDescriptionString loads from. Both places must keep using the same constant.
const CStringTableRegistrar g_strings(CMDVAULT_STRING_MODULE, kStrings);

}  // namespace

// Scans the rows for the code and returns the first match, so a code should be listed in one row
// only. Run Macro and Keyboard Command have no row here because callers handle them before asking.
const CCommandStruct* CCommands::ParamTable(int nCode, int& nCount) {
    static const SParamUse kUses[] = {
        {{0, 77, 78, 79}, m_pKeypressParam, CountOf(m_pKeypressParam)},
        {{1, 2}, m_pKeytoggleParam, CountOf(m_pKeytoggleParam)},
        {{11, 36, 98, 99}, m_pQuickDictEntryParam, CountOf(m_pQuickDictEntryParam)},
        {{14, 15, 16}, m_pDictOnOffParam, CountOf(m_pDictOnOffParam)},
        {{17}, m_pStitchParam, CountOf(m_pStitchParam)},
        {{CMD_CAP_FIRST_LETTER}, m_pFormatParam, CountOf(m_pFormatParam)},
        {{CMD_CAPS_LOCK}, m_pFormatParam, 4},  // without "Last Word Only"
        {{4, 126}, m_pResolveParam, CountOf(m_pResolveParam)},
        {{20}, m_pOnOffToggleParam, CountOf(m_pOnOffToggleParam)},
        {{21, 22, 123}, m_pSpaceParam, CountOf(m_pSpaceParam)},
        {{3}, m_pFlushParam, CountOf(m_pFlushParam)},
        {{5}, m_pOpenDictParam, CountOf(m_pOpenDictParam)},
        {{10}, m_pDeleteStrokeParam, CountOf(m_pDeleteStrokeParam)},
        {{42}, m_pCaptionStyleParam, CountOf(m_pCaptionStyleParam)},
        {{43}, m_pCaptionStockParam, CountOf(m_pCaptionStockParam)},
        {{44}, m_pCaptionModeParam, CountOf(m_pCaptionModeParam)},
        {{58}, m_pDialogTranParam, CountOf(m_pDialogTranParam)},
        {{66}, m_pExpandQuotesParam, CountOf(m_pExpandQuotesParam)},
        {{50}, m_pSearchParam, CountOf(m_pSearchParam)},
        {{35}, m_pLastUntranParam, CountOf(m_pLastUntranParam)},
        {{67}, m_pAutoAudioParam, CountOf(m_pAutoAudioParam)},
        {{74}, m_pUntranToParaParam, CountOf(m_pUntranToParaParam)},
        {{33}, m_pMakeDollarParam, CountOf(m_pMakeDollarParam)},
        {{37}, m_pMakeCentsParam, CountOf(m_pMakeCentsParam)},
        {{34}, m_pToggleCommaParam, CountOf(m_pToggleCommaParam)},
        {{76, 100, 101, 102, 103}, m_pAddDictEntryParam, CountOf(m_pAddDictEntryParam)},
        {{49}, m_pSearchReplaceParam, CountOf(m_pSearchReplaceParam)},
        {{31}, m_pMakeTimeParam, CountOf(m_pMakeTimeParam)},
        {{104, 106}, m_pTimerParam, CountOf(m_pTimerParam)},
        {{60}, m_pPhoneParam, CountOf(m_pPhoneParam)},
        {{109, 111, 112, 116}, m_pZDefineParam, CountOf(m_pZDefineParam)},
        {{86}, m_pStenoOutlinesParam, CountOf(m_pStenoOutlinesParam)},
        {{71}, m_pMakeCaseParam, CountOf(m_pMakeCaseParam)},
        {{122}, m_pBookmarkCapFirstParam, CountOf(m_pBookmarkCapFirstParam)},
        {{118, 125}, m_pBookmarkCorrectionParam, CountOf(m_pBookmarkCorrectionParam)},
    };
    for (const SParamUse& use : kUses)
        for (int code : use.codes)
            if (code == nCode) {
                nCount = use.nCount;
                return use.pTable;
            }
    // The zero count goes with the null pointer. The search helpers read a null table with a
    // positive count as a request for the keyboard table, so the count must be cleared here.
    nCount = 0;
    return nullptr;
}

CCommands::CCommands(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {
    // The cast gives null for a null pointer or another kind of database. m_pMacroNames then stays
    // null, and the macro methods report no choices or no match.
    auto* pCmdDb = dynamic_cast<CCmdDatabase*>(pDatabase);
    if (pCmdDb && pCmdDb->IsOpen()) m_pMacroNames = pCmdDb->OpenMacroNames(dbOpenTable);
}

// The recordset is closed through the database that opened it, so that database must outlive this
// object.
CCommands::~CCommands() {
    if (auto* pCmdDb = dynamic_cast<CCmdDatabase*>(m_pDatabase)) pCmdDb->CloseMacroNames(m_pMacroNames);
}

int CCommands::GetFirstCommandString(CString& strOut) {
    m_nCommandIndex = 0;
    strOut = m_pCommands[0].name;
    return 1;
}

int CCommands::GetNextCommandString(CString& strOut) {
    // The index names the row returned last. With 126 rows, index 125 is the last, and the next
    // call parks the index at 126 and returns 0. Further calls also return 0 and leave strOut
    // untouched.
    if (m_nCommandIndex + 1 >= CountOf(m_pCommands)) {
        m_nCommandIndex = CountOf(m_pCommands);
        return 0;
    }
    strOut = m_pCommands[++m_nCommandIndex].name;
    return 1;
}

CString CCommands::GetCommandString(int nCode, int bSemantic) {
    const int i = SearchForParam(nCode, m_pCommands, CountOf(m_pCommands));
    if (i < 0) return CString();
    return bSemantic ? m_pCommands[i].semantic : m_pCommands[i].name;
}

long CCommands::GetCommandValue(CString strName) {
    const int i = SearchForName(strName, m_pCommands, CountOf(m_pCommands));
    return i < 0 ? -1 : m_pCommands[i].value;
}

long CCommands::GetCommandValueBySemantic(CString strKeyword) {
    const int i = SearchForSemantic(strKeyword, m_pCommands, CountOf(m_pCommands));
    return i < 0 ? -1 : m_pCommands[i].value;
}

CString CCommands::GetDescriptionString(int nCode) {
    const int i = SearchForParam(nCode, m_pCommands, CountOf(m_pCommands));
    CString text;
    // The index is tested before it is used, since an unknown code gives -1. In that case, or with
    // no description ID, text is returned empty.
    if (i >= 0 && m_pCommands[i].nDescID != 0)
        AfxLoadModuleString(CMDVAULT_STRING_MODULE, static_cast<UINT>(m_pCommands[i].nDescID), text);
    return text;
}

// Stores the code and resets the index before any check, so GetNextParam1String follows this
// command even when this call returns 0.
int CCommands::GetFirstParam1String(int nCode, CString& strOut) {
    m_nParamCode = nCode;
    m_nParamIndex = 0;
    if (nCode == CMD_RUN_MACRO) {
        if (!m_pMacroNames) return 0;
        try {
            // Puts the recordset on its first row, from which GetNextParam1String moves on. A
            // CDaoException at any of these steps counts as having no macros.
            m_pMacroNames->MoveFirst();
            if (m_pMacroNames->IsEOF()) return 0;
            strOut = m_pMacroNames->GetMacroName();
        } catch (CDaoException&) {
            return 0;
        }
        return strOut.IsEmpty() ? 0 : 1;
    }
    if (nCode == CMD_KEYBOARD_COMMAND) {
        if (KeyCommandCount() == 0) return 0;
        strOut = m_KeyboardTable.GetCommandName(0);
        return 1;
    }
    int nCount = 0;
    const CCommandStruct* pTable = ParamTable(nCode, nCount);
    if (!pTable) return 0;
    strOut = pTable[0].name;
    return 1;
}

int CCommands::GetNextParam1String(CString& strOut) {
    // Advanced for every kind of command, though macro listing goes by the recordset position and
    // does not read it.
    ++m_nParamIndex;
    if (m_nParamCode == CMD_RUN_MACRO) {
        if (!m_pMacroNames) return 0;
        try {
            m_pMacroNames->MoveNext();
            if (m_pMacroNames->IsEOF()) return 0;
            // Read into a local first, so strOut keeps its previous value when the listing ends.
            // An empty name ends the listing just as the end of the recordset does.
            const CString name = m_pMacroNames->GetMacroName();
            if (name.IsEmpty()) return 0;
            strOut = name;
        } catch (CDaoException&) {
            return 0;
        }
        return 1;
    }
    if (m_nParamCode == CMD_KEYBOARD_COMMAND) {
        if (m_nParamIndex >= KeyCommandCount()) return 0;
        strOut = m_KeyboardTable.GetCommandName(m_nParamIndex);
        return 1;
    }
    int nCount = 0;
    const CCommandStruct* pTable = ParamTable(m_nParamCode, nCount);
    if (!pTable || m_nParamIndex >= nCount) return 0;
    strOut = pTable[m_nParamIndex].name;
    return 1;
}

CString CCommands::GetParam1String(int nCode, int nValue, int bSemantic) {
    if (nCode == CMD_RUN_MACRO) {
        if (!m_pMacroNames) return CString();
        long number = nValue;
        // The name is read from the row just found, so this lookup moves the recordset. Made
        // between First and Next calls for macros, it can change where the listing continues.
        // bSemantic has no effect for macros or key commands.
        return m_pMacroNames->FindNumber(number) ? m_pMacroNames->GetMacroName() : CString();
    }
    if (nCode == CMD_KEYBOARD_COMMAND) {
        // The null table makes the search compare key-command codes instead of catalogue rows.
        const int i = SearchForParam(nValue, nullptr, KeyCommandCount());
        return i < 0 ? CString() : m_KeyboardTable.GetCommandName(i);
    }
    int nCount = 0;
    const CCommandStruct* pTable = ParamTable(nCode, nCount);
    const int i = SearchForParam(nValue, pTable, nCount);
    if (i < 0) return CString();
    return bSemantic ? pTable[i].semantic : pTable[i].name;
}

long CCommands::GetParam1Value(int nCode, CString strName) {
    if (nCode == CMD_RUN_MACRO) return GetMacroNumber(strName);
    if (nCode == CMD_KEYBOARD_COMMAND) {
        const int i = SearchForName(strName, nullptr, KeyCommandCount());
        return i < 0 ? -1 : m_KeyboardTable.GetCommandCode(i);
    }
    int nCount = 0;
    const CCommandStruct* pTable = ParamTable(nCode, nCount);
    // For a command without choices this passes a null table and a count of 0, which the search
    // answers with -1.
    const int i = SearchForName(strName, pTable, nCount);
    return i < 0 ? -1 : pTable[i].value;
}

long CCommands::GetParam1ValueBySemantic(int nCode, CString strKeyword) {
    // Macros have no separate keyword, so the text is matched as a macro name.
    if (nCode == CMD_RUN_MACRO) return GetMacroNumber(strKeyword);
    if (nCode == CMD_KEYBOARD_COMMAND) return -1;  // key commands have no keywords
    int nCount = 0;
    const CCommandStruct* pTable = ParamTable(nCode, nCount);
    const int i = SearchForSemantic(strKeyword, pTable, nCount);
    return i < 0 ? -1 : pTable[i].value;
}

int CCommands::GetMacroNumber(CString strName) {
    // FindName must succeed first, because GetNumber reads the row it found.
    if (!m_pMacroNames || !m_pMacroNames->FindName(strName)) return -1;
    return static_cast<int>(m_pMacroNames->GetNumber());
}

int CCommands::DeleteMacroFromList(CString strName) {
    if (!m_pMacroNames || !m_pMacroNames->FindName(strName)) return 0;
    try {
        // Removes the current row, which is the one FindName has just selected.
        m_pMacroNames->Delete();
    } catch (CDaoException&) {
        return 0;
    }
    return 1;
}

int CCommands::SearchForName(CString strName, const CCommandStruct* pTable, int nCount) {
    if (nCount <= 0) return -1;
    if (!pTable) {
        // Bounded by both the caller's count and the current number of key commands, so a larger
        // count cannot index past the keyboard table.
        for (int i = 0; i < nCount && i < KeyCommandCount(); ++i)
            if (m_KeyboardTable.GetCommandName(i) == strName) return i;
        return -1;
    }
    // strcmp stops at the terminator, so a name must fit in 24 characters plus the closing null of
    // its 25-byte field.
    for (int i = 0; i < nCount; ++i)
        if (std::strcmp(pTable[i].name, strName.GetString()) == 0) return i;
    return -1;
}

int CCommands::SearchForParam(int nValue, const CCommandStruct* pTable, int nCount) {
    if (nCount <= 0) return -1;
    if (!pTable) {
        for (int i = 0; i < nCount && i < KeyCommandCount(); ++i)
            if (m_KeyboardTable.GetCommandCode(i) == nValue) return i;
        return -1;
    }
    // When several rows share a value the earliest wins, so table order decides which name or
    // keyword is shown.
    for (int i = 0; i < nCount; ++i)
        if (pTable[i].value == nValue) return i;
    return -1;
}

int CCommands::SearchForSemantic(CString strKeyword, const CCommandStruct* pTable, int nCount) {
    // Unlike the other two searches, a null table means no match here, because key commands carry
    // no keywords.
    if (!pTable) return -1;
    for (int i = 0; i < nCount; ++i)
        if (std::strcmp(pTable[i].semantic, strKeyword.GetString()) == 0) return i;
    return -1;
}
