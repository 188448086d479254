/*
 * Builds the tables of keys and commands and turns a binding into readable text. The constructor
 * fills the command keys and the commands, notes the command count in m_nOrigSize, then derives
 * the quick keys. Entries from m_nOrigSize on are numbered from 0 as macros, so that count must be
 * taken after the last built-in command and before the first macro. GetListString joins the
 * tables: GetCommandName supplies the command's text and FindCmdKeyCode the key.
 */
#include "keyboard/KeyboardTable.h"

#include "keyboard/KeyboardCommands.h"

#include "afx/exceptions.h"
#include "afx/strres.h"

#include <cstring>

namespace {

// Copies at most N - 1 characters and then the terminator, so a long name is cut: a key keeps 24
// characters, a command 49. The Find functions compare with the stored, possibly cut, name. A null
// psz gives an empty name.
template <std::size_t N>
void CopyName(char (&field)[N], const char* psz) {
    const std::size_t n = psz ? std::min(std::strlen(psz), N - 1) : 0;
    // When n is 0, psz may be null, which memcpy does not accept even for zero bytes.
    if (n) std::memcpy(field, psz, n);
    field[n] = '\0';
}

// Guard of the getters by index. GetSize() itself is already out of range, so an empty table
// refuses every index.
template <class Array>
void CheckIndex(const Array& a, int nIndex) {
    if (nIndex < 0 || nIndex >= a.GetSize()) AfxThrowInvalidArgException();
}

struct NamedKey {
    const char* name;
    WORD code;
};

// Windows virtual-key codes; a punctuation key is named by its plain and its shifted character.
// The constructor compares with "Esc" literally, so that spelling must stay the same in both
// places.
const NamedKey kNamedKeys[] = {
    {"Back Space", 8},   {"Arrow Down", 40}, {"Arrow Left", 37}, {"Arrow Right", 39}, {"Arrow Up", 38},
    {"Delete", 46},      {"End", 35},        {"Enter", 13},      {"Home", 36},        {"Insert", 45},
    {"Page Down", 34},   {"Page Up", 33},    {"Pause", 19},      {"Print Screen", 44}, {"Space", 32},
    {"Tab", 9},          {";  :", 186},      {",  <", 188},      {"/  ?", 191},       {"`  ~", 192},
    {"[  {", 219},       {"\\  |", 220},     {"]  }", 221},      {"'  \"", 222},      {".  >", 190},
    {"=  +", 187},       {"-  _", 189},      {"Esc", 27},
};

}  // namespace

// The struct starts zeroed because CopyName writes only up to the terminator; the rest of szName
// would otherwise be undefined.
CKeyboardTable::SKeyName CKeyboardTable::MakeKey(const char* pszName, WORD wCode) {
    SKeyName k {};
    CopyName(k.szName, pszName);
    k.wCode = wCode;
    return k;
}

// The array is declared with SKeyName& as its argument type, so Add needs a named object;
// MakeKey's temporary would not bind to it.
void CKeyboardTable::AddCmdKey(const char* pszName, WORD wCode) {
    SKeyName k = MakeKey(pszName, wCode);
    m_CmdKeys.Add(k);
}

// The order of filling is the index order the getters expose: 26 letters, 10 digits, 12 function
// keys and 28 named keys, 76 command keys in all.
CKeyboardTable::CKeyboardTable() {
    char name[4] = {0, 0, 0, 0};
    // The virtual-key code of a letter or digit is its ASCII code ('A' is 65), so one character
    // serves as both name and code.
    for (char c = 'A'; c <= 'Z'; ++c) {
        name[0] = c;
        AddCmdKey(name, static_cast<WORD>(c));
    }
    for (char c = '0'; c <= '9'; ++c) {
        name[0] = c;
        AddCmdKey(name, static_cast<WORD>(c));
    }
    // F1 is virtual key 112, hence 111 + f; F12 becomes 123.
    for (int f = 1; f <= 12; ++f) {
        CString fn;
        fn.Format("F%d", f);
        AddCmdKey(fn, static_cast<WORD>(111 + f));
    }
    for (const auto& k : kNamedKeys) AddCmdKey(k.name, k.code);

    // A failed load has two outcomes: a library string found nowhere adds no entry, while a
    // missing program string adds one with an empty name, whose code FindCommandCode can still
    // find.
    for (const auto& c : g_keyboardCommands) {
        switch (c.source) {
        case kPlainName: AddCommand(c.wCode, CString(c.pszName)); break;
        case kFromLibraryString: AddCommand(c.wCode); break;
        case kFromProgramString: {
            CString text;  // stays empty when the program has no such string
            AfxLoadModuleString(AFX_APP_MODULE, c.wCode, text);
            AddCommand(c.wCode, text);
            break;
        }
        }
    }
    // Counted from the table, not taken from kKeyboardCommandCount, because names that failed to
    // load leave it shorter.
    m_nOrigSize = GetNumCommands();

    // Esc is the last command key, so leaving it out keeps the other 75 at the same index in both
    // tables.
    for (INT_PTR i = 0; i < m_CmdKeys.GetSize(); ++i)
        if (std::strcmp(m_CmdKeys[i].szName, "Esc") != 0) m_QuickKeys.Add(m_CmdKeys[i]);
}

CKeyboardTable::~CKeyboardTable() = default;

CString CKeyboardTable::GetCmdKeyName(int nIndex) const {
    CheckIndex(m_CmdKeys, nIndex);
    return CString(m_CmdKeys[nIndex].szName);
}
CString CKeyboardTable::GetQuickKeyName(int nIndex) const {
    CheckIndex(m_QuickKeys, nIndex);
    return CString(m_QuickKeys[nIndex].szName);
}
CString CKeyboardTable::GetCommandName(int nIndex) const {
    CheckIndex(m_Commands, nIndex);
    return CString(m_Commands[nIndex].szName);
}
int CKeyboardTable::GetCmdKeyCode(int nIndex) const {
    CheckIndex(m_CmdKeys, nIndex);
    return m_CmdKeys[nIndex].wCode;
}
int CKeyboardTable::GetQuickKeyCode(int nIndex) const {
    CheckIndex(m_QuickKeys, nIndex);
    return m_QuickKeys[nIndex].wCode;
}
int CKeyboardTable::GetCommandCode(int nIndex) const {
    CheckIndex(m_Commands, nIndex);
    return m_Commands[nIndex].wCode;
}

int CKeyboardTable::FindCmdKeyCode(unsigned short wCode) const {
    for (INT_PTR i = 0; i < m_CmdKeys.GetSize(); ++i)
        if (m_CmdKeys[i].wCode == wCode) return static_cast<int>(i);
    return -1;
}

// All macros share kMacroCode, so for that code the result is the first of them;
// GetCommandName(command) uses it as its base.
int CKeyboardTable::FindCommandCode(unsigned short wCode) const {
    for (INT_PTR i = 0; i < m_Commands.GetSize(); ++i)
        if (m_Commands[i].wCode == wCode) return static_cast<int>(i);
    return -1;
}

int CKeyboardTable::FindCmdKeyName(CString strName) const {
    for (INT_PTR i = 0; i < m_CmdKeys.GetSize(); ++i)
        if (strName == m_CmdKeys[i].szName) return static_cast<int>(i);
    return -1;
}

int CKeyboardTable::FindQuickKeyName(CString strName) const {
    for (INT_PTR i = 0; i < m_QuickKeys.GetSize(); ++i)
        if (strName == m_QuickKeys[i].szName) return static_cast<int>(i);
    return -1;
}

int CKeyboardTable::FindCommandName(CString strName) const {
    for (INT_PTR i = 0; i < m_Commands.GetSize(); ++i)
        if (strName == m_Commands[i].szName) return static_cast<int>(i);
    return -1;
}

// Starting at m_nOrigSize keeps a built-in command of the same name from matching. With
// m_nOrigSize at 390, a match at entry 392 returns 2.
int CKeyboardTable::FindMacroName(CString strName) const {
    for (INT_PTR i = m_nOrigSize; i < m_Commands.GetSize(); ++i)
        if (m_Commands[i].wCode == CKeyboardCommand::kMacroCode && strName == m_Commands[i].szName)
            return static_cast<int>(i) - m_nOrigSize;
    return -1;
}

// Does not look for duplicates: a repeated code or name is appended, and the Find functions go on
// returning the earlier entry.
void CKeyboardTable::AddCommand(unsigned short wCode, CString strName) {
    SCommandName c {};
    CopyName(c.szName, strName);
    c.wCode = wCode;
    m_Commands.Add(c);
}

void CKeyboardTable::AddCommand(unsigned short wCode, unsigned short wStringID) {
    // The library's own text first, then the program's and other libraries' tables.
    CString text;
    if (!AfxLoadModuleString(KEELSON_STRING_MODULE, wStringID, text) && !text.LoadString(wStringID)) return;
    AddCommand(wCode, text);
}

void CKeyboardTable::AddCommand(unsigned short wID) { AddCommand(wID, wID); }

void CKeyboardTable::AddMacro(CString strName) { AddCommand(CKeyboardCommand::kMacroCode, strName); }

// Numbers outside the macros are ignored. The macros after the deleted one move down, so their
// numbers drop by one; bindings store such a number in m_wParam, and this table does not hold the
// bindings.
void CKeyboardTable::DeleteMacro(int nMacro) {
    if (nMacro < 0) return;
    const INT_PTR index = static_cast<INT_PTR>(m_nOrigSize) + nMacro;
    if (index < m_Commands.GetSize()) m_Commands.RemoveAt(index);
}

// Goes on after a match, so every macro with the old name is renamed. Numbers do not change.
void CKeyboardTable::RenameMacro(CString strOldName, CString strNewName) {
    for (INT_PTR i = m_nOrigSize; i < m_Commands.GetSize(); ++i)
        if (m_Commands[i].wCode == CKeyboardCommand::kMacroCode && strOldName == m_Commands[i].szName)
            CopyName(m_Commands[i].szName, strNewName);
}

void CKeyboardTable::RemoveAllMacros() {
    if (m_Commands.GetSize() > m_nOrigSize) m_Commands.RemoveAt(m_nOrigSize, m_Commands.GetSize() - m_nOrigSize);
}

// A macro is found by position: the first kMacroCode entry plus m_wParam, so with that entry at
// 390 and m_wParam 2 the name comes from entry 392. Without a macro in the table, a macro binding
// gets the "#%d:Command" text.
CString CKeyboardTable::GetCommandName(const CKeyboardCommand& command) const {
    int index = FindCommandCode(command.m_wCommand);
    if (index < 0) {
        CString text;
        text.Format("#%d:Command", command.m_wCommand);
        return text;
    }
    if (m_Commands[index].wCode == CKeyboardCommand::kMacroCode) {
        index += command.m_wParam;
        if (index >= GetNumCommands()) return CString("ERROR");
    }
    return CString(m_Commands[index].szName);
}

// The modifiers come out in a fixed order whatever was pressed first. Modifiers 0x0C (4 + 8) with
// key code 116 give "Ctrl + Shift + F5", as 116 is 111 + 5. The "ERROR" text is returned alone,
// without a tab or keys.
CString CKeyboardTable::GetListString(const CKeyboardCommand& command) const {
    const CString name = GetCommandName(command);
    if (name == "ERROR") return name;
    const int key = FindCmdKeyCode(command.m_wKeyCode);
    CString text;
    if (key < 0) {
        text.Format("%s\tUnknown Key", name.GetString());
        return text;
    }
    CString keys;
    if (command.m_wModifiers & CKeyboardCommand::modAlt) keys += "Alt + ";
    if (command.m_wModifiers & CKeyboardCommand::modCtrl) keys += "Ctrl + ";
    if (command.m_wModifiers & CKeyboardCommand::modShift) keys += "Shift + ";
    if (command.m_wModifiers & CKeyboardCommand::modSpace) keys += "Space + ";
    keys += m_CmdKeys[key].szName;
    text.Format("%s\t%s", name.GetString(), keys.GetString());
    return text;
}
