#pragma once
// Keyboard bindings: the keys a binding can use, the quick keys, and the editor commands (then
// the user's macros) a key can run.
#include "afx/collections.h"
#include "afx/cstring.h"
#include "afx/wintypes.h"

// One binding: modifier keys, a key, and the command or macro it runs.
class CKeyboardCommand {
public:
    enum : WORD {
        modShift = 0x04,
        modCtrl = 0x08,
        modAlt = 0x10,
        modSpace = 0x20,  // the space bar held as a modifier
    };
    static constexpr WORD kMacroCode = 0x8009;

    explicit CKeyboardCommand(WORD wModifiers = 0, WORD wKeyCode = 0, WORD wExtra = 0, WORD wCommand = 0, WORD wParam = 0)
        : m_wModifiers(wModifiers), m_wKeyCode(wKeyCode), m_wExtra(wExtra), m_wCommand(wCommand), m_wParam(wParam) {}
    CKeyboardCommand(const CKeyboardCommand&) = default;
    CKeyboardCommand& operator=(const CKeyboardCommand&) = default;
    virtual ~CKeyboardCommand() = default;

    WORD m_wModifiers;
    WORD m_wKeyCode;  // a virtual-key code of the command-key table
    WORD m_wExtra;    // kept and copied, read by nothing here
    WORD m_wCommand;  // a command code, or kMacroCode
    WORD m_wParam;    // for a macro: its number among the macros
};

class CKeyboardTable {
public:
    struct SKeyName {
        char szName[25];
        WORD wCode;
    };
    struct SCommandName {
        char szName[50];
        WORD wCode;
    };

    CKeyboardTable();
    virtual ~CKeyboardTable();

    int GetNumCmdKeys() const { return static_cast<int>(m_CmdKeys.GetSize()); }
    int GetNumQuickKeys() const { return static_cast<int>(m_QuickKeys.GetSize()); }
    int GetNumCommands() const { return static_cast<int>(m_Commands.GetSize()); }
    int GetOrigSize() const { return m_nOrigSize; }

    // An index outside its table throws CInvalidArgException.
    CString GetCmdKeyName(int nIndex) const;
    CString GetQuickKeyName(int nIndex) const;
    CString GetCommandName(int nIndex) const;
    int GetCmdKeyCode(int nIndex) const;
    int GetQuickKeyCode(int nIndex) const;
    int GetCommandCode(int nIndex) const;

    // Index of the first entry with that code or (exactly) that name, or -1.
    int FindCmdKeyCode(unsigned short wCode) const;
    int FindCommandCode(unsigned short wCode) const;
    int FindCmdKeyName(CString strName) const;
    int FindQuickKeyName(CString strName) const;
    int FindCommandName(CString strName) const;
    // Macro number of the first macro with that name, or -1.
    int FindMacroName(CString strName) const;

    void AddCommand(unsigned short wCode, CString strName);
    // Adds nothing when string resource wStringID cannot be loaded.
    void AddCommand(unsigned short wCode, unsigned short wStringID);
    void AddCommand(unsigned short wID);
    void AddMacro(CString strName);
    void DeleteMacro(int nMacro);
    void RenameMacro(CString strOldName, CString strNewName);
    void RemoveAllMacros();

    // "Bold Text"; "#%d:Command" for an unknown code; "ERROR" for a macro number past the last.
    CString GetCommandName(const CKeyboardCommand& command) const;
    // The command text, a tab, then the keys ("Ctrl + Shift + F5"), or "Unknown Key".
    CString GetListString(const CKeyboardCommand& command) const;

protected:
    int m_nOrigSize = 0;
    CArray<SKeyName, SKeyName&> m_CmdKeys;
    CArray<SKeyName, SKeyName&> m_QuickKeys;
    CArray<SCommandName, SCommandName&> m_Commands;

private:
    static SKeyName MakeKey(const char* pszName, WORD wCode);
    void AddCmdKey(const char* pszName, WORD wCode);
};
