#pragma once
// The built-in catalogue of writer commands: for each command code a display name, a keyword
// and a description, and the parameter choices of the commands that take one. Run Macro takes
// its choices from the macro names of the command file, Keyboard Command from the key commands
// of the keyboard table.
#include "afxdao.h"
#include "keyboard/KeyboardTable.h"

#include <cstdint>

#pragma pack(push, 1)
// One catalogue row.
struct CCommandStruct {
    char name[25];         // display name
    std::int32_t value;    // command code, or parameter value
    char semantic[25];     // keyword
    std::int32_t nDescID;  // string resource of the description, 0 for none
};
#pragma pack(pop)

class CMacroNames;

// Writer command codes that the library treats apart.
enum : int {
    CMD_RUN_MACRO = 12,
    CMD_CAP_FIRST_LETTER = 18,
    CMD_CAPS_LOCK = 19,
    CMD_COMMAND_MODE_TOGGLE = 8,
    CMD_COMMAND_MODE_STICK = 9,
    CMD_KEYBOARD_COMMAND = 68,
};

class CCommands {
public:
    // Opens a "MacroNames" recordset when pDatabase is an open command database.
    explicit CCommands(CDaoDatabase* pDatabase);
    ~CCommands();
    CCommands(const CCommands&) = delete;
    CCommands& operator=(const CCommands&) = delete;

    // The 126 display names in catalogue order; 0 after the last.
    int GetFirstCommandString(CString& strOut);
    int GetNextCommandString(CString& strOut);
    // Name (semantic 0) or keyword of a code; "" for an unknown code.
    CString GetCommandString(int nCode, int bSemantic);
    // Code of exactly that name or keyword (case matters); -1 when none.
    long GetCommandValue(CString strName);
    long GetCommandValueBySemantic(CString strKeyword);
    // "" when the code is unknown or has no description.
    CString GetDescriptionString(int nCode);

    // The parameter choices of a command; 0 at the end or for a command without choices.
    int GetFirstParam1String(int nCode, CString& strOut);
    int GetNextParam1String(CString& strOut);
    // Name or keyword of the (first) choice with that value; "" when none.
    CString GetParam1String(int nCode, int nValue, int bSemantic);
    // Value of the choice with that name or keyword; -1 when none.
    long GetParam1Value(int nCode, CString strName);
    long GetParam1ValueBySemantic(int nCode, CString strKeyword);

    // "MacroNumber" of the macro of that name; -1 when none.
    int GetMacroNumber(CString strName);
    // Deletes the "MacroNames" row of that name; 1 when a row was deleted.
    int DeleteMacroFromList(CString strName);

    // Index of the first row of the table whose keyword equals the text; -1 when none.
    int SearchForSemantic(CString strKeyword, const CCommandStruct* pTable, int nCount);

    static const CCommandStruct m_pCommands[126];
    static const CCommandStruct m_pKeypressParam[120];
    static const CCommandStruct m_pKeytoggleParam[3];
    static const CCommandStruct m_pQuickDictEntryParam[11];
    static const CCommandStruct m_pDictOnOffParam[12];
    static const CCommandStruct m_pStitchParam[5];
    static const CCommandStruct m_pFormatParam[5];
    static const CCommandStruct m_pResolveParam[5];
    static const CCommandStruct m_pOnOffToggleParam[3];
    static const CCommandStruct m_pSpaceParam[3];
    static const CCommandStruct m_pFlushParam[2];
    static const CCommandStruct m_pOpenDictParam[11];
    static const CCommandStruct m_pDeleteStrokeParam[2];
    static const CCommandStruct m_pCaptionStyleParam[10];
    static const CCommandStruct m_pCaptionStockParam[40];
    static const CCommandStruct m_pCaptionModeParam[4];
    static const CCommandStruct m_pDialogTranParam[3];
    static const CCommandStruct m_pExpandQuotesParam[2];
    static const CCommandStruct m_pSearchParam[2];
    static const CCommandStruct m_pLastUntranParam[2];
    static const CCommandStruct m_pAutoAudioParam[3];
    static const CCommandStruct m_pUntranToParaParam[3];
    static const CCommandStruct m_pMakeDollarParam[2];
    static const CCommandStruct m_pMakeCentsParam[2];
    static const CCommandStruct m_pToggleCommaParam[2];
    static const CCommandStruct m_pAddDictEntryParam[11];
    static const CCommandStruct m_pSearchReplaceParam[3];
    static const CCommandStruct m_pMakeTimeParam[5];
    static const CCommandStruct m_pTimerParam[8];
    static const CCommandStruct m_pPhoneParam[2];
    static const CCommandStruct m_pZDefineParam[8];
    static const CCommandStruct m_pStenoOutlinesParam[2];
    static const CCommandStruct m_pMakeCaseParam[2];
    static const CCommandStruct m_pBookmarkCapFirstParam[2];
    static const CCommandStruct m_pBookmarkCorrectionParam[2];

protected:
    // First row of the table whose name equals the text; a null table searches the first
    // nCount key-command names. -1 when none or nCount is 0 or less.
    int SearchForName(CString strName, const CCommandStruct* pTable, int nCount);
    // The same by value (a null table: by key-command code).
    int SearchForParam(int nValue, const CCommandStruct* pTable, int nCount);

    CKeyboardTable m_KeyboardTable;
    int m_nCommandIndex = 0;
    int m_nParamCode = 0;
    int m_nParamIndex = 0;
    CMacroNames* m_pMacroNames = nullptr;
    CDaoDatabase* m_pDatabase;

private:
    // The parameter table of a code and the rows it uses; null for codes without a table.
    static const CCommandStruct* ParamTable(int nCode, int& nCount);
    int KeyCommandCount() const { return m_KeyboardTable.GetNumCommands(); }
};
