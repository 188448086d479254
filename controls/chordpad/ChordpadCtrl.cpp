/*
 * Edits an outline with a set number of slots, one stroke and one bank at a time, and draws it a
 * row per slot. Input enters through PreTranslateMessage, which offers key presses to
 * OnStenoKeyDown and characters to OnStenoChar; these change the stroke at m_nCurStroke or move
 * the caret, then invalidate. OnDraw works out the row height, visible rows, bank split and caret
 * rectangle, and the mouse and paging code rely on the values of the last draw. Edits must leave
 * m_nMaxStrokes slots in the outline and m_nCurStroke inside them, because CurStroke indexes
 * without a check.
 */
#include "chordpad/ChordpadCtrl.h"
#include "chordpad/ChordpadApp.h"
#include "chordpad/ChordpadPropPage.h"
#include "chordpad/Resource.h"

#include "ui/frame.h"
#include "ui/syscolor.h"

#include <algorithm>
#include <string_view>

// The NOTIFY entries write the member directly and then call the handler, so the handler has to
// repair a value that is out of range. The EX entries go through their get and set functions
// instead.
IMPLEMENT_DYNAMIC(CChordpadCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CChordpadCtrl, "Chordpad.ChordpadCtrl.1", 0x1E6DC143, 0x416D, 0x11D0, 0xA7, 0x86, 0, 0, 0, 0,
                       0, 0)

BEGIN_DISPATCH_MAP(CChordpadCtrl, COleControl)
    DISP_PROPERTY_NOTIFY_ID(CChordpadCtrl, "MaxStrokes", dispidMaxStrokes, m_nMaxStrokes, OnMaxStrokesChanged, VT_I2)
    DISP_PROPERTY_EX_ID(CChordpadCtrl, "Steno", dispidSteno, GetSteno, SetSteno, VT_BSTR)
    DISP_PROPERTY_EX_ID(CChordpadCtrl, "EditSide", dispidEditSide, GetEditSide, SetEditSide, VT_I2)
    DISP_PROPERTY_EX_ID(CChordpadCtrl, "GrandJean", dispidGrandJean, GetGrandJean, SetGrandJean, VT_BOOL)
    DISP_FUNCTION_ID(CChordpadCtrl, "SetValidSides", dispidSetValidSides, SetValidSides, VT_EMPTY, VTS_I2)
    DISP_PROPERTY_EX_ID(CChordpadCtrl, "StenoKeyboardLayout", dispidStenoKeyboardLayout, GetStenoKeyboardLayout,
                        SetStenoKeyboardLayout, VT_I2)
    DISP_PROPERTY_NOTIFY_ID(CChordpadCtrl, "BorderStyle", DISPID_BORDERSTYLE, m_nBorderStyle, OnBorderStyleChanged, VT_I2)
    DISP_FUNCTION_ID(CChordpadCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CChordpadCtrl, COleControl)
    EVENT_CUSTOM_ID("KillFocus", eventidKillFocus, FireKillFocus, VTS_NONE)
END_EVENT_MAP()

CString CChordpadCtrl::s_leftKeys[26];
CString CChordpadCtrl::s_rightKeys[26];

namespace {

constexpr short kMaxStrokesDefault = 21;
// An index into kEdges in OnDraw: 3 is the sunken edge.
constexpr short kBorderStyleDefault = 3;
// The property page checks its field against the same upper bound, 99.
constexpr short kMaxStrokesLimit = 99;

// Default letter entries: [layout: Normal, GrandJean, German][bank: left, right][letter].
const char* const kDefaultKeys[3][2][26] = {
    {{"-A", "PW", "KR", "TK", "-E", "TP", "TKPW", "H", "-EU", "SKWR", "K", "HR", "PH",
      "TPH", "-O", "P", "KW", "R", "S", "T", "-U", "SR", "W", "KP", "KWR", "SWR"},
     {"-A", "-B", "-BG", "-D", "-E", "-F", "-G", "", "-EU", "-PBLG", "-BG", "-L", "-PL",
      "-PB", "-O", "-P", "", "-R", "-S", "-T", "-U", "-F", "-BGSZ", "-BGS", "-BGSZ", "-Z"}},
    {{"-A", "P*", "K", "T", "-E", "F", "K*", "*", "-I", "-Y", "K", "L", "M",
      "N", "-O", "P", "KF", "R", "S", "T", "-U", "FM", "F*", "", "Y", "SK"},
     {"-A", "-D", "-C", "-D", "-E", "-S", "-C", "", "-I", "", "-C", "-L", "-N",
      "-N", "-O", "-D", "", "-L", "-S", "-D", "-U", "-S", "", "", "", "-S"}},
    {{"-A", "B", "", "D", "-E", "", "G", "", "-I", "", "", "L", "",
      "", "-O", "", "", "R", "S", "T", "-U", "SR", "", "", "R", ""},
     {"-A", "-B", "-BG", "-D", "-E", "", "-G", "", "-I", "", "-BG", "-L", "-M",
      "-N", "-O", "", "", "-R", "-S", "-T", "-U", "", "", "", "", ""}},
};

// Other layout codes fall back to the Normal row, so the table index stays within 0 to 2.
int LayoutRow(short nLayout)
{
    return nLayout == 1 ? 1 : nLayout == 2 ? 2 : 0;
}

// The keys of the numerals as stroke bits: 0 O, 1 S-, 2 T-, 3 P-, 4 H-, 5 A, 6 -F, 7 -P, 8 -L, 9 -T.
using KeyGet = int (CStroke::*)() const;
using KeySet = void (CStroke::*)(int);
// Member pointers let one Toggle serve every numeral; get and set of an entry must name the same
// key.
struct NumeralKey {
    KeyGet get;
    KeySet set;
};
const NumeralKey kNumeralKeys[10] = {
    {&CStroke::GetO, &CStroke::SetO},   {&CStroke::GetLS, &CStroke::SetLS}, {&CStroke::GetLT, &CStroke::SetLT},
    {&CStroke::GetLP, &CStroke::SetLP}, {&CStroke::GetLH, &CStroke::SetLH}, {&CStroke::GetA, &CStroke::SetA},
    {&CStroke::GetRF, &CStroke::SetRF}, {&CStroke::GetRP, &CStroke::SetRP}, {&CStroke::GetRL, &CStroke::SetRL},
    {&CStroke::GetRT, &CStroke::SetRT},
};

void Toggle(CStroke& s, KeyGet get, KeySet set)
{
    (s.*set)((s.*get)() ? 0 : 1);
}

}  // namespace

CChordpadCtrl::CChordpadCtrl() : COleControl(Chordpad::GetApp())
{
    // Comes before LoadKeyTables, which reads the profile that the module's start sets up.
    GetModule().EnsureInitialized();
    // The size is in tenths of a point, so 100 is 10 point. A fixed-pitch face keeps the keys of
    // the spaced form in columns, which the bank split in OnDraw counts on.
    m_font.CreatePointFont(100, "Courier");
    // Every key pressed, until the host sets an outline.
    m_steno.Append(CStroke(CString("@#STKPWHR-AO*EUFRPBLGTSDZ"), CStroke::layoutNormal));
    LoadKeyTables(CStroke::layoutNormal);
}

CChordpadCtrl::~CChordpadCtrl() = default;

// Each letter has a value of its own per bank, and the layout's default applies where the profile
// has none. For i = 1 the names are "Left_B" and "Right_B", with "PW" and "-B" as the Normal
// defaults.
void CChordpadCtrl::LoadKeyTables(short nLayout)
{
    CChordpadApp& app = Chordpad::GetApp();
    const int row = LayoutRow(nLayout);
    for (int i = 0; i < 26; ++i) {
        CString left, right;
        left.Format("Left_%c", 'A' + i);
        right.Format("Right_%c", 'A' + i);
        s_leftKeys[i] = app.GetProfileString(kKeysSection, left, kDefaultKeys[row][0][i]);
        s_rightKeys[i] = app.GetProfileString(kKeysSection, right, kDefaultKeys[row][1][i]);
    }
}

// ---- framework ------------------------------------------------------------------------------

HRESULT CChordpadCtrl::GetTypeLib(LCID lcid, const AFX_TYPELIB_DESC** ppTypeLib)
{
    // The library is looked up by identifier and version, so it has to be registered before this
    // call can succeed.
    return LoadRegTypeLib(Chordpad::typeLib.libid, Chordpad::wVerMajor, Chordpad::wVerMinor, lcid, ppTypeLib);
}

void CChordpadCtrl::GetClassID(CLSID* pclsid) const
{
    *pclsid = guid;
}

UINT CChordpadCtrl::GetUserTypeNameID() const
{
    return IDS_CHORDPAD;
}

DWORD CChordpadCtrl::GetMiscStatus() const
{
    // The same flags as kMiscStatus, which the module registers for the class; keep the two in
    // step.
    return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
           OLEMISC_RECOMPOSEONRESIZE;
}

const CLSID* CChordpadCtrl::GetPropPageIDs(ULONG& cPropPages) const
{
    // Static, because the caller receives a pointer to the array and uses it after the return.
    static const CLSID pages[] = {CChordpadPropPage::guid};
    cPropPages = 1;
    return pages;
}

// Clamps first and sizes the outline to the result, so both agree: 0 gives 1 slot, 150 gives 99.
void CChordpadCtrl::SetMaxStrokesClamped(short nMaxStrokes)
{
    // The outline always has at least one slot, and no more than the property page allows.
    m_nMaxStrokes = std::clamp<short>(nMaxStrokes, 1, kMaxStrokesLimit);
    m_steno.SetSize(m_nMaxStrokes);
}

void CChordpadCtrl::DoPropExchange(CPropExchange* pPX)
{
    // The minor version goes in the low word and the major in the high one, so version 1.1 is
    // exchanged as 0x00010001.
    ExchangeVersion(pPX, MAKELONG(Chordpad::wVerMinor, Chordpad::wVerMajor));
    COleControl::DoPropExchange(pPX);
    PX_Short(pPX, "BorderStyle", m_nBorderStyle, kBorderStyleDefault);
    PX_Short(pPX, "MaxStrokes", m_nMaxStrokes, kMaxStrokesDefault);
    // A loaded value can be anything, so it is clamped here, after the exchange; this also brings
    // the outline to the loaded size.
    SetMaxStrokesClamped(m_nMaxStrokes);
}

void CChordpadCtrl::OnResetState()
{
    // The base resets the stored properties first; the caret then returns to slot 0, which exists
    // at every permitted size.
    COleControl::OnResetState();
    m_nCurStroke = 0;
    m_nEditSide = 1;
    m_nTopStroke = 0;
}

void CChordpadCtrl::OnBorderStyleChanged()
{
    InvalidateControl();
    SetModifiedFlag();
}

// ---- dispatch interface ---------------------------------------------------------------------

void CChordpadCtrl::OnMaxStrokesChanged()
{
    // The new value is already in the member and still unchecked, so the member is passed back
    // through the clamp.
    SetMaxStrokesClamped(m_nMaxStrokes);
    m_nTopStroke = 0;
    // The old caret may lie beyond the new end: with the caret at 10 and MaxStrokes set to 4,
    // CurStroke would index outside the outline.
    m_nCurStroke = 0;
    SetModifiedFlag();
}

CString CChordpadCtrl::GetSteno()
{
    return m_steno.GetStrDisplay(m_nLayout);
}

void CChordpadCtrl::SetSteno(LPCTSTR lpszNewValue)
{
    // A null text counts as an empty outline.
    m_steno.SetString(lpszNewValue ? lpszNewValue : "", m_nLayout);
    // The text may hold any number of strokes; sizing it back to m_nMaxStrokes keeps the current
    // caret valid without moving it.
    m_steno.SetSize(m_nMaxStrokes);
    SetModifiedFlag();
    InvalidateControl();
}

short CChordpadCtrl::GetEditSide()
{
    return static_cast<short>(m_nEditSide);
}

void CChordpadCtrl::SetEditSide(short nNewValue)
{
    m_nEditSide = nNewValue;
    SetModifiedFlag();
}

BOOL CChordpadCtrl::GetGrandJean()
{
    // Throws to the caller, which is why no value is returned; the property can only be set.
    GetNotSupported();
}

void CChordpadCtrl::SetGrandJean(BOOL bNewValue)
{
    // Switching off selects Normal, also when the German layout was in use.
    SetStenoKeyboardLayout(bNewValue ? CStroke::layoutGrandJean : CStroke::layoutNormal);
}

void CChordpadCtrl::SetValidSides(short nSides)
{
    m_nValidSides = nSides;
    // The caret moves to an editable bank, preferring the left: 1 and 3 give side 1, 2 gives side
    // 2.
    m_nEditSide = (nSides & 1) ? 1 : 2;
}

short CChordpadCtrl::GetStenoKeyboardLayout()
{
    GetNotSupported();
}

void CChordpadCtrl::SetStenoKeyboardLayout(short nNewValue)
{
    // The strokes in the outline are not touched; only the reading and writing of text and the
    // letter tables follow the new layout.
    m_nLayout = nNewValue;
    LoadKeyTables(nNewValue);
    SetModifiedFlag();
}

void CChordpadCtrl::AboutBox()
{
    CDialog dlg;
    if (dlg.InitModalIndirect(GetModule().FindDialogTemplate(IDD_ABOUTBOX_CHORDPAD), this))
        dlg.DoModal();
}

// ---- editing --------------------------------------------------------------------------------

void CChordpadCtrl::SelectLeftIfValid()
{
    // If the bank is not open to editing, the side stays as it is, so callers can ask for a bank
    // without testing it first.
    if (BankValid(1))
        m_nEditSide = 1;
}

void CChordpadCtrl::SelectRightIfValid()
{
    if (BankValid(2))
        m_nEditSide = 2;
}

void CChordpadCtrl::ToggleLetter(int nLetter)
{
    // The bank in use decides what a letter means: in the Normal layout B is "PW" on the left and
    // "-B" on the right. An empty entry makes the letter do nothing.
    const CString& keys = m_nEditSide == 1 ? s_leftKeys[nLetter] : s_rightKeys[nLetter];
    if (keys.IsEmpty())
        return;
    CStroke& s = CurStroke();
    // The keys of an entry switch as a group. With "PW" fully on, the letter clears both keys;
    // otherwise it sets both.
    s.SetLetters(keys, s.GetLetters(keys, m_nLayout) ? 0 : 1, m_nLayout);
    InvalidateControl();
}

void CChordpadCtrl::ToggleNormalKeys(LPCTSTR lpszKeys)
{
    CStroke& s = CurStroke();
    s.SetLetters(lpszKeys, s.GetLetters(lpszKeys, CStroke::layoutNormal) ? 0 : 1, CStroke::layoutNormal);
}

// Steps from the left bank to the right, then to the next slot's left bank. With one editable bank
// each step is a whole slot. With 5 visible rows from slot 0, moving from slot 4 to 5 scrolls the
// top to 1.
void CChordpadCtrl::NextPosition()
{
    if (m_nEditSide != 2 && BankValid(2)) {
        m_nEditSide = 2;
    } else if (m_nCurStroke < m_nMaxStrokes - 1) {
        ++m_nCurStroke;
        SelectLeftIfValid();
        if (m_nCurStroke >= m_nTopStroke + m_nVisibleRows)
            ++m_nTopStroke;
    } else {
        // The last slot wraps to the first.
        m_nCurStroke = 0;
        m_nTopStroke = 0;
        SelectLeftIfValid();
    }
    InvalidateControl();
}

// The reverse of NextPosition, entering the earlier slot at its right bank. It does not wrap: at
// the start of slot 0 nothing changes.
void CChordpadCtrl::PreviousPosition()
{
    if (m_nEditSide != 1 && BankValid(1)) {
        m_nEditSide = 1;
        InvalidateControl();
    } else if (m_nCurStroke > 0) {
        --m_nCurStroke;
        SelectRightIfValid();
        if (m_nTopStroke > m_nCurStroke)
            m_nTopStroke = m_nCurStroke;
        InvalidateControl();
    }
}

void CChordpadCtrl::Backspace()
{
    CStroke& s = CurStroke();
    s.RemoveLastChar(m_nLayout);
    if (s.IsEmpty()) {
        // The slot goes; the strokes after it move up.
        m_steno.RemoveAt(m_nCurStroke);
        // Removal leaves the outline one slot short; sizing it again adds a blank slot at the end.
        m_steno.SetSize(m_nMaxStrokes);
        m_nCurStroke = std::max(0, m_nCurStroke - 1);
        if (m_nTopStroke > m_nCurStroke)
            m_nTopStroke = m_nCurStroke;
    }
    // Fetched again, because the removal may have moved the caret to another slot and s no longer
    // stands for it.
    const CStroke& c = CurStroke();
    // The caret goes to the bank where the stroke now ends: right-bank keys, A, O or the asterisk
    // mean the right. In GrandJean a stroke with E but none of these leaves the side unchanged.
    if (c.GetRightCount(m_nLayout, 1) > 0 || c.GetA() || c.GetO() || c.GetAsterisk())
        m_nEditSide = 2;
    else if (!(m_nLayout == CStroke::layoutGrandJean && c.GetE()))
        m_nEditSide = 1;
    InvalidateControl();
}

BOOL CChordpadCtrl::OnStenoLetter(int nLetter, bool bShift)
{
    switch ('A' + nLetter) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U': {
        // Vowels need the right bank; without it the letter is still consumed but changes nothing.
        if (!BankValid(2))
            return TRUE;
        if (!bShift) {
            // Toggled before the side changes, so the entry comes from the bank the caret was in.
            ToggleLetter(nLetter);
            m_nEditSide = 2;
            return TRUE;
        }
        // The long vowels add the right bank's vowel entries, never removing a key.
        static const char* const kLong[5] = {"AEU", "AOE", "AOEU", "OE", "AOU"};
        // The position in "AEIOU" picks the entry of kLong, so both must keep one order. Shift+O
        // finds index 3, "OE", and sets the right bank's entries for O and E.
        const int nVowel = static_cast<int>(std::string_view("AEIOU").find(static_cast<char>('A' + nLetter)));
        m_nEditSide = 2;
        for (const char* v = kLong[nVowel]; *v; ++v)
            CurStroke().SetLetters(s_rightKeys[*v - 'A'], 1, m_nLayout);
        InvalidateControl();
        return TRUE;
    }
    case 'H':
    case 'W':
    case 'Y':
        // These letters go to the left bank whenever it can be edited, and use the right bank's
        // entry only when it cannot.
        if (m_nEditSide != 1)
            SelectLeftIfValid();
        ToggleLetter(nLetter);
        return TRUE;
    case 'Q':
        if (m_nEditSide != 1)
            SelectLeftIfValid();
        if (bShift) {
            // Shift+Q sets the whole group and never clears it, unlike the plain letter.
            CurStroke().SetLetters("STKPHWR", 1, m_nLayout);
            InvalidateControl();
        } else {
            ToggleLetter(nLetter);
        }
        return TRUE;
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
        ToggleLetter(nLetter);
        return TRUE;
    default:  // B D F G J K L M N P R S T
        // Shift sends the consonant to the right bank, and the caret stays there for the letters
        // that follow.
        if (bShift)
            SelectRightIfValid();
        ToggleLetter(nLetter);
        return TRUE;
    }
}

BOOL CChordpadCtrl::OnStenoKeyDown(UINT nVirtKey, bool bShift)
{
    // An outline with no used slot counts as ending at slot 0, so End and Page Down have a valid
    // target.
    const int lastUsed = std::max(0, m_steno.GetLastUsedPos());
    switch (nVirtKey) {
    case VK_BACK:
        Backspace();
        return TRUE;
    case VK_SPACE:
        if (bShift)
            PreviousPosition();
        else
            NextPosition();
        return TRUE;
    case VK_LEFT:
        PreviousPosition();
        return TRUE;
    case VK_RIGHT:
        NextPosition();
        return TRUE;
    case VK_UP:
        if (m_nCurStroke == 0)
            return TRUE;
        --m_nCurStroke;
        if (m_nTopStroke > m_nCurStroke)
            m_nTopStroke = m_nCurStroke;
        InvalidateControl();
        return TRUE;
    case VK_DOWN:
        if (m_nCurStroke >= m_nMaxStrokes - 1)
            return TRUE;
        ++m_nCurStroke;
        if (m_nCurStroke >= m_nTopStroke + m_nVisibleRows)
            ++m_nTopStroke;
        InvalidateControl();
        return TRUE;
    // Top and caret move by one page together. With 5 rows, top 7 and caret 9 become 2 and 4; from
    // top 3 the page would start at -2, so both go to 0.
    case VK_PRIOR:
        m_nTopStroke -= m_nVisibleRows;
        if (m_nTopStroke < 0) {
            m_nTopStroke = 0;
            m_nCurStroke = 0;
        } else {
            m_nCurStroke -= m_nVisibleRows;
            if (m_nTopStroke > m_nCurStroke)
                m_nTopStroke = m_nCurStroke;
        }
        InvalidateControl();
        return TRUE;
    // Stops at the last used stroke rather than the last slot. With 5 rows and last used 12, caret
    // 9 would reach 14, so it becomes 12 and the top 8, which puts it on the bottom row.
    case VK_NEXT:
        m_nCurStroke += m_nVisibleRows;
        if (m_nCurStroke > lastUsed) {
            m_nCurStroke = lastUsed;
            m_nTopStroke = std::max(0, m_nCurStroke - m_nVisibleRows + 1);
        } else {
            m_nTopStroke += m_nVisibleRows;
        }
        InvalidateControl();
        return TRUE;
    case VK_HOME:
        m_nCurStroke = 0;
        m_nTopStroke = 0;
        m_nEditSide = 1;
        InvalidateControl();
        return TRUE;
    case VK_END:
        m_nCurStroke = lastUsed;
        if (m_nCurStroke >= m_nTopStroke + m_nVisibleRows)
            m_nTopStroke = m_nCurStroke - m_nVisibleRows + 1;
        else if (m_nCurStroke < m_nTopStroke)
            m_nTopStroke = m_nCurStroke;  // the caret stays in view
        m_nEditSide = 2;
        InvalidateControl();
        return TRUE;
    case VK_INSERT:
        // Refused when the last slot is in use, since sizing the outline back would cut that
        // stroke off.
        if (m_steno.GetLastUsedPos() >= m_nMaxStrokes - 1)
            return TRUE;
        m_steno.InsertAt(m_nCurStroke, CStroke());
        m_steno.SetSize(m_nMaxStrokes);
        m_nEditSide = 1;
        InvalidateControl();
        return TRUE;
    case VK_DELETE:
        m_steno.RemoveAt(m_nCurStroke);
        // Restores the slot count, so the caret stays valid even after the last slot was deleted.
        m_steno.SetSize(m_nMaxStrokes);
        InvalidateControl();
        return TRUE;
    default:
        // Letter key codes equal the capital letters whatever the shift state, so shift is passed
        // separately.
        if (nVirtKey >= 'A' && nVirtKey <= 'Z')
            return OnStenoLetter(static_cast<int>(nVirtKey - 'A'), bShift);
        return FALSE;
    }
}

// A character this function knows is consumed even when its bank is closed to editing; FALSE lets
// the others pass on to the base class.
BOOL CChordpadCtrl::OnStenoChar(UINT nChar)
{
    CStroke& s = CurStroke();
    if (m_nLayout == CStroke::layoutGrandJean) {
        if (nChar != '*')
            return FALSE;
        if (BankValid(1)) {
            Toggle(s, &CStroke::GetLR, &CStroke::SetLR);
            m_nEditSide = 1;
            InvalidateControl();
        }
        return TRUE;
    }
    switch (nChar) {
    case '#':
        if (BankValid(1)) {
            Toggle(s, &CStroke::GetNumberBar, &CStroke::SetNumberBar);
            m_nEditSide = 1;
            InvalidateControl();
        }
        return TRUE;
    case '@':
        if (BankValid(1)) {
            Toggle(s, &CStroke::GetMark, &CStroke::SetMark);
            m_nEditSide = 1;
            InvalidateControl();
        }
        return TRUE;
    case '*':
        if (BankValid(2)) {
            Toggle(s, &CStroke::GetAsterisk, &CStroke::SetAsterisk);
            m_nEditSide = 2;
            InvalidateControl();
        }
        return TRUE;
    case '.':
    case ',':
        if (BankValid(2)) {
            ToggleNormalKeys(nChar == '.' ? "-FPLT" : "-RBGS");
            m_nEditSide = 2;
            InvalidateControl();
        }
        return TRUE;
    case '?':
        if (BankValid(1)) {
            ToggleNormalKeys("STPH");
            m_nEditSide = 1;
            InvalidateControl();
        }
        return TRUE;
    default:
        break;
    }
    if (nChar >= '0' && nChar <= '9') {
        const int n = static_cast<int>(nChar - '0');
        const bool right = n >= 5;
        // A numeral also sets the number bar, which belongs to the left bank, so 5 to 9 need both
        // banks open. Typing 7 toggles the right P, sets the bar and moves to side 2.
        if (BankValid(1) && (!right || BankValid(2))) {
            Toggle(s, kNumeralKeys[n].get, kNumeralKeys[n].set);
            // Set rather than toggled, so a second numeral in the same stroke does not switch the
            // bar off again.
            s.SetNumberBar(1);
            m_nEditSide = right ? 2 : 1;
            InvalidateControl();
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CChordpadCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Only the listed keys are taken (and always consumed); the keys never mark the control modified.
    if (pMsg->message == WM_KEYDOWN && OnStenoKeyDown(static_cast<UINT>(pMsg->wParam), GetKeyState(VK_SHIFT) < 0))
        return TRUE;
    // Digits and punctuation get here because OnStenoKeyDown returns FALSE for them. Key codes and
    // characters must not be mixed: VK_DELETE and '.' are both 46.
    if (pMsg->message == WM_CHAR && OnStenoChar(static_cast<UINT>(pMsg->wParam)))
        return TRUE;
    return COleControl::PreTranslateMessage(pMsg);
}

// ---- window ---------------------------------------------------------------------------------

void CChordpadCtrl::OnSetFocus(CWnd* pOldWnd)
{
    COleControl::OnSetFocus(pOldWnd);
    // The focus rectangle is painted only while the control has the focus, so a change of focus
    // needs a repaint.
    InvalidateControl();
}

void CChordpadCtrl::OnKillFocus(CWnd* pNewWnd)
{
    COleControl::OnKillFocus(pNewWnd);
    InvalidateControl();
    // The host is told last, when the base class has finished its own handling.
    FireKillFocus();
}

void CChordpadCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The caret rectangle is one row high, so its height serves as the row height. It is 0 until
    // the first draw, and the click then only goes to the base class.
    const int h = m_rcCaret.Height();
    const int y = point.y - 3;
    if (h > 0 && y >= 0 && y <= m_nVisibleRows * h - 1) {
        // With rows 20 high and the top at slot 2, a y of 65 is in row 3 and selects slot 5.
        const int stroke = y / h + m_nTopStroke;
        // A row below the last slot selects nothing.
        if (stroke < m_nMaxStrokes) {
            m_nCurStroke = stroke;
            if (point.x > m_nSplitX)
                SelectRightIfValid();
            else
                SelectLeftIfValid();
            InvalidateControl();
        }
    }
    COleControl::OnLButtonDown(nFlags, point);
}

void CChordpadCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Drawn first, because OnDraw computes the m_rcCaret that the focus rectangle uses.
    OnDraw(&dc, rc, rc);
    if (QWidget* w = GetWidget(); w && w->hasFocus())
        dc.DrawFocusRect(&m_rcCaret);
}

void CChordpadCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    CRect rc = rcBounds;
    static const UINT kEdges[4] = {EDGE_BUMP, EDGE_ETCHED, EDGE_RAISED, EDGE_SUNKEN};
    // A border style outside 0 to 3 draws no edge, which also keeps the index inside kEdges.
    if (m_nBorderStyle >= 0 && m_nBorderStyle <= 3)
        pdc->DrawEdge(&rc, kEdges[m_nBorderStyle], BF_RECT);
    // A disabled box looks disabled: button face behind grey text, as the system's edits do.
    const QWidget* w = GetWidget();
    const bool enabled = GetEnabled() && (w == nullptr || w->isEnabled());
    const COLORREF back = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    pdc->SetBkColor(back);
    pdc->SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    rc.DeflateRect(2, 2);
    CBrush brush(back);
    pdc->FillRect(&rc, &brush);

    CFont* pOldFont = pdc->SelectObject(&m_font);
    TEXTMETRIC tm;
    pdc->GetTextMetrics(&tm);
    // Several slots get 4 units of extra space per row: a text height of 16 gives rows of 20, and
    // an inner height of 96 shows 4 of them.
    const int h = tm.tmHeight + tm.tmExternalLeading + (m_nMaxStrokes == 1 ? 0 : 4);
    // The inner max prevents a division by zero; the outer one keeps at least one row, so paging
    // always moves.
    m_nVisibleRows = std::max(1, rc.Height() / std::max(1, h));
    // The left bank takes 9 character widths, or 13 in GrandJean. With rc.left 2 and width 8 the
    // split is at 74 or 106.
    m_nSplitX = rc.left + (m_nLayout == CStroke::layoutGrandJean ? 13 : 9) * tm.tmMaxCharWidth;
    for (int i = 0; i < m_nVisibleRows; ++i) {
        const int n = m_nTopStroke + i;
        // Rows past the last slot stay blank.
        if (n < 0 || n >= m_steno.GetStrokeCount())
            continue;
        pdc->TextOut(rc.left, rc.top + i * h, m_steno[n].GetStrSpaced(m_nLayout));
    }
    const int top = rc.top + (m_nCurStroke - m_nTopStroke) * h;
    if (m_nEditSide == 1)
        m_rcCaret = CRect(rc.left, top, m_nSplitX, top + h);
    else
        m_rcCaret = CRect(m_nSplitX, top, rc.left + 24 * tm.tmMaxCharWidth, top + h);
    // The old font goes back before returning, so the device context does not keep m_font
    // selected.
    pdc->SelectObject(pOldFont);
}
