#pragma once
// The writer-command file: a database with the tables "Commands" (which stroke runs which
// writer command) and "MacroNames", the built-in command catalogue, and the macro file beside it
// (a compound file holding one stream of 16-byte command records per macro).
#include "afxdao.h"
#include "storage/storage.h"

#include <cstdint>

class CCommands;
class CCmdRecordset;

// Resources of the library.
constexpr UINT IDD_CMD_ENTRY = 667;
constexpr UINT IDD_EDIT_MACRO = 668;
#define CMDVAULT_STRING_MODULE "Cmdvault"

#pragma pack(push, 1)
// One command of a macro stream.
struct MacroCommandRecord {
    std::int32_t nCommand;
    std::int32_t nParam1;
    std::int32_t nParam2;
    std::int32_t nParam3;
};
#pragma pack(pop)
static_assert(sizeof(MacroCommandRecord) == 16, "a macro command is stored as 16 bytes");

// The recordset over "MacroNames" (fields by position: 0 "MacroNumber", 1 "MacroName",
// 2 "MacroType", 3 "Param1", 4 "Param2").
class CMacroNames : public CDaoRecordset {
    DECLARE_DYNAMIC(CMacroNames)
public:
    explicit CMacroNames(CDaoDatabase* pDatabase);
    ~CMacroNames() override;

    // Creates the "MacroNames" table in the definition and appends it (an error while appending
    // is dropped).
    static void SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase* pDatabase);
    // A macro name must also name its stream: 1 to 31 characters without "/", "\", ":" or "!".
    // Otherwise the user is told and the result is FALSE.
    static BOOL CheckName(const CString& strName);

    // A new row; 1 on success, 0 on a database error or a name that cannot name a stream.
    int AddEntry(CString strName, long nType, long nParam1, long nParam2);
    // Makes the name (number) index current and seeks the value; 1 when found.
    int FindName(CString& strName);
    int FindNumber(long& nNumber);

    // A field of the current row; the default when it cannot be read (no current row).
    long GetLong(int nPosition, long nDefault);
    CString GetString(int nPosition, CString strDefault);
    void SetLong(int nPosition, long nValue);
    void SetString(int nPosition, CString& strValue);

    long GetNumber() { return GetLong(0, -1); }
    CString GetMacroName() { return GetString(1, ""); }
    long GetType() { return GetLong(2, -1); }
    long GetParam1() { return GetLong(3, 0); }
    long GetParam2() { return GetLong(4, 0); }
    void SetMacroName(CString& strName) { SetString(1, strName); }
    void SetType(long& nType) { SetLong(2, nType); }
    void SetParam1(long& nParam) { SetLong(3, nParam); }
    void SetParam2(long& nParam) { SetLong(4, nParam); }

    void SetIndexMacroNumber();
    int IsEmpty() const { return IsEOF() && IsBOF(); }

    static CString m_strName;
    static CString m_strIndMacroNumber;
    static CString m_strIndMacroName;
};

class CCmdDatabase : public CDaoDatabase {
    DECLARE_DYNAMIC(CCmdDatabase)
public:
    CCmdDatabase();
    ~CCmdDatabase() override;

    // Opens the command file, builds the catalogue and opens (or creates) the macro file.
    // Database errors are shown to the user and end the opening; nothing is thrown.
    void Open(CString strPath);
    // Creates a new command file and its catalogue (no macro file is opened). Database errors
    // go to the caller.
    void Create(CString strPath);
    void Close() override;

    // The catalogue; null when no file is open.
    CCommands* GetCommands() { return m_pCmdCatalog; }
    CString GetCommandName(long nCode);
    CString GetParam1Name(long nCode, long nValue);

    // Recordsets over "Commands" and "MacroNames" (each table is made on first use when the
    // file lacks it); given back with the matching close, which clears the pointer.
    CCmdRecordset* OpenCmdRecordset(int nOpenType);
    void CloseCmdRecordset(CCmdRecordset*& pRecordset);
    CMacroNames* OpenMacroNames(int nOpenType);
    void CloseMacroNames(CMacroNames*& pRecordset);

    // Macro streams, named by the macro; STG_E_FILENOTFOUND without a macro file.
    HRESULT CreateMacroStream(CString strName, IStream*& pStream);
    HRESULT OpenMacroStream(CString strName, IStream*& pStream);
    // Commits the stream and the macro file; the result of the file's commit.
    HRESULT CloseMacroStream(IStream*& pStream);
    // Removes the macro's row and then its stream.
    void DeleteMacro(CString strName);

    // The dialogs: run mode returns the number of the macro to run, or -1.
    int DoEditMacroDlg(unsigned& nDelay);
    void DoEditMacroDlg();
    int AddEntry(CCmdRecordset* pRecordset);
    int EditEntry(CCmdRecordset* pRecordset);

    // The macro file that belongs to a command file: its last three characters become "mac".
    static CString MacroFileName(const CString& strCommandFile);

protected:
    void GetMacroStorage();
    void ReleaseMacroStorage();

    IStorage* m_pMacroStorage = nullptr;
    CDaoTableDef* m_pCmdTableDef = nullptr;
    CDaoTableDef* m_pMacroTableDef = nullptr;
    int m_nCmdRecordsets = 0;
    int m_nMacroNameSets = 0;
    int m_nMacroStreams = 0;
    unsigned short m_nStenoLayout;
    CCommands* m_pCmdCatalog = nullptr;

private:
    // A command file name whose last part is shorter than three characters would give a macro
    // file name without its folder: refused with a message.
    static BOOL CheckCommandFileName(const CString& strPath);
    void ReleaseTableDef(CDaoTableDef*& pTableDef);
};
