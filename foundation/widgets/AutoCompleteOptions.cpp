/*
 * Keeps a word list and three settings, loads and stores them as numbered entries, and lets the
 * user edit them in a modal dialog. Read or ReadRegistry replaces the whole state and remembers
 * where it came from; Save and SaveRegistry write back to that place, so a load has to come first.
 * DoModalDialog hands the dialog the address of the list but copies of the settings. Both change
 * only when the user confirms with OK.
 */
#include "widgets/AutoCompleteOptions.h"

#include "afx/inifile.h"
#include "afx/profile.h"

namespace {

const char* const kEnabled = "Auto Complete";
const char* const kLoadHistory = "Load History";
const char* const kNumChars = "Num Chars";
const char* const kCount = "Count";

// Items are stored under their plain index, "0", "1" and so on; the INI form also writes its
// numbers through this text.
CString Decimal(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// These control IDs are the ones DoDataExchange binds. ES_NUMBER lets only digits be typed, while
// the upper limit is checked during the exchange. The list has no LBS_SORT, because the order of
// the words carries meaning.
const CDialogTemplateRegistration g_template(
    IDD_AUTO_COMPLETE, CDialogTemplate("Auto Complete Options", 200, 190)
                           .CheckBox("Load and save history", IDC_AC_LOAD_HISTORY, 7, 7, 120, 10)
                           .CheckBox("&Enable auto complete", IDC_AC_ENABLE, 7, 21, 120, 10)
                           .LText("Auto complete text afer typing", IDC_AC_AFTER_LABEL, 7, 37, 104, 8)
                           .Edit(IDC_AC_NUM_CHARS, 113, 35, 20, 12, ES_NUMBER)
                           .LText("characters", IDC_AC_CHARS_LABEL, 137, 37, 50, 8)
                           .Edit(IDC_AC_WORD, 7, 54, 120, 12, ES_AUTOHSCROLL)
                           .PushButton("&Add", IDC_AC_ADD, 133, 53, 56, 14)
                           .PushButton("&Delete", IDC_AC_DELETE, 133, 70, 56, 14)
                           .ListBox(IDC_AC_LIST, 7, 70, 120, 110, LBS_NOTIFY | WS_VSCROLL)
                           .DefPushButton("OK", IDOK, 133, 148, 56, 14)
                           .PushButton("Cancel", IDCANCEL, 133, 166, 56, 14));

}  // namespace

// ---- options --------------------------------------------------------------------------------

CAutoCompleteOptions::CAutoCompleteOptions() : m_nLoadHistory(0), m_nEnabled(0), m_nNumChars(4) {}

CAutoCompleteOptions::~CAutoCompleteOptions() = default;

// Without entries in the section the result is disabled, 4 characters and an empty list.
void CAutoCompleteOptions::Read(CString strIniFile, CString strSection)
{
    m_nEnabled = static_cast<int>(GetPrivateProfileInt(strSection, kEnabled, 0, strIniFile));
    // The switch just read serves as the default, so a section holding only "Auto Complete" = 1
    // gives 1 for both. Swapping these two reads would break that.
    m_nLoadHistory = static_cast<int>(GetPrivateProfileInt(strSection, kLoadHistory, m_nEnabled, strIniFile));
    m_nNumChars = static_cast<int>(GetPrivateProfileInt(strSection, kNumChars, 4, strIniFile));
    m_arrItems.RemoveAll();
    const int count = static_cast<int>(GetPrivateProfileInt(strSection, kCount, 0, strIniFile));
    // Count ends the loop, not the first gap: with Count 3 and entry 1 missing, entries 0 and 2
    // become items 0 and 1.
    for (int i = 0; i < count; ++i) {
        char buffer[256];
        GetPrivateProfileString(strSection, Decimal(i), "", buffer, sizeof buffer, strIniFile);
        if (buffer[0] != 0)
            m_arrItems.Add(CString(buffer));
    }
    m_strIniFile = strIniFile;
    m_strSection = strSection;
}

// Returns 0 and writes nothing until Read has given a file and a section; ReadRegistry alone
// leaves the file name empty.
int CAutoCompleteOptions::Save()
{
    if (m_strIniFile.IsEmpty() || m_strSection.IsEmpty())
        return 0;
    // The front of the list is kept, which is where InsertItem puts the latest words. With 60
    // items, entries 0 to 49 and a Count of 50 are written.
    const int n = std::min(GetNumItems(), AUTOCOMPLETE_MAX_SAVED);
    for (int i = 0; i < n; ++i)
        WritePrivateProfileString(m_strSection, Decimal(i), m_arrItems[i], m_strIniFile);
    // Count is the number written, not the list size. Entries left over from a longer earlier save
    // lie beyond it and are not read again.
    WritePrivateProfileString(m_strSection, kCount, Decimal(n), m_strIniFile);
    WritePrivateProfileString(m_strSection, kLoadHistory, Decimal(m_nLoadHistory), m_strIniFile);
    WritePrivateProfileString(m_strSection, kEnabled, Decimal(m_nEnabled), m_strIniFile);
    WritePrivateProfileString(m_strSection, kNumChars, Decimal(m_nNumChars), m_strIniFile);
    return 1;
}

// Differs from Read in two ways: a fresh section starts enabled, and repeated words are dropped.
void CAutoCompleteOptions::ReadRegistry(CString strSection)
{
    CAppProfile* profile = AfxGetAppProfile();
    m_nEnabled = static_cast<int>(profile->GetProfileInt(strSection, kEnabled, 1));
    m_nLoadHistory = static_cast<int>(profile->GetProfileInt(strSection, kLoadHistory, m_nEnabled));
    m_nNumChars = static_cast<int>(profile->GetProfileInt(strSection, kNumChars, 4));
    m_arrItems.RemoveAll();
    const int count = static_cast<int>(profile->GetProfileInt(strSection, kCount, 0));
    for (int i = 0; i < count; ++i) {
        const CString item = profile->GetProfileString(strSection, Decimal(i), "");
        // The search covers what has been loaded so far, so A, B, A gives A, B. The comparison is
        // exact, and words differing in case both stay.
        if (!item.IsEmpty() && FindItem(item) < 0)
            m_arrItems.Add(item);
    }
    m_strSection = strSection;
}

// Needs only the section name, which either load method supplies; returns 0 without one.
int CAutoCompleteOptions::SaveRegistry()
{
    if (m_strSection.IsEmpty())
        return 0;
    CAppProfile* profile = AfxGetAppProfile();
    const int n = std::min(GetNumItems(), AUTOCOMPLETE_MAX_SAVED);
    for (int i = 0; i < n; ++i)
        profile->WriteProfileString(m_strSection, Decimal(i), m_arrItems[i]);
    profile->WriteProfileInt(m_strSection, kCount, n);
    profile->WriteProfileInt(m_strSection, kLoadHistory, m_nLoadHistory);
    profile->WriteProfileInt(m_strSection, kEnabled, m_nEnabled);
    profile->WriteProfileInt(m_strSection, kNumChars, m_nNumChars);
    return 1;
}

// The caller keeps nIndex between 0 and GetNumItems() - 1.
CString CAutoCompleteOptions::GetItem(int nIndex) const
{
    return m_arrItems.GetAt(nIndex);
}

// Moves a known word to the front or adds a new one there, so the list runs from latest to oldest.
// Inserting C into A, B, C gives C, A, B; an empty word changes nothing.
void CAutoCompleteOptions::InsertItem(CString strWord)
{
    if (strWord.IsEmpty())
        return;
    // Walking backwards keeps the indexes still to be visited valid while RemoveAt shifts the
    // later items down.
    for (INT_PTR i = m_arrItems.GetSize() - 1; i >= 0; --i)
        if (m_arrItems[i] == strWord)
            m_arrItems.RemoveAt(i);
    m_arrItems.InsertAt(0, strWord);
}

// Appends as is, without the empty and duplicate checks of InsertItem.
void CAutoCompleteOptions::AddItem(CString strWord)
{
    m_arrItems.Add(strWord);
}

void CAutoCompleteOptions::AppendItems(CStringArray& arrItems)
{
    for (INT_PTR i = 0; i < arrItems.GetSize(); ++i)
        m_arrItems.Add(arrItems[i]);
}

void CAutoCompleteOptions::ClearItems()
{
    m_arrItems.RemoveAll();
}

// Index of the first exact match, or -1.
int CAutoCompleteOptions::FindItem(CString strWord) const
{
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i)
        if (m_arrItems[i] == strWord)
            return static_cast<int>(i);
    return -1;
}

// Returns the dialog's result code. On OK the list has already been rewritten by the dialog's OnOK
// through the pointer, so only the three settings are copied back here.
int CAutoCompleteOptions::DoModalDialog(int bHideSettings)
{
    CAutoCompleteDlg dlg(&m_arrItems, bHideSettings, nullptr);
    dlg.m_bEnabled = m_nEnabled;
    dlg.m_bLoadHistory = m_nLoadHistory;
    dlg.m_nNumChars = m_nNumChars;
    const int result = static_cast<int>(dlg.DoModal());
    if (result == IDOK) {
        m_nEnabled = dlg.m_bEnabled;
        m_nLoadHistory = dlg.m_bLoadHistory;
        m_nNumChars = dlg.m_nNumChars;
    }
    return result;
}

// ---- dialog -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoCompleteDlg, CDialog)
    ON_BN_CLICKED(IDC_AC_ADD, &CAutoCompleteDlg::OnAdd)
    ON_BN_CLICKED(IDC_AC_DELETE, &CAutoCompleteDlg::OnDelete)
END_MESSAGE_MAP()

CAutoCompleteDlg::CAutoCompleteDlg(CStringArray* pHistory, int bHideSettings, CWnd* pParent)
    : CDialog(IDD_AUTO_COMPLETE, pParent), m_bHideSettings(bHideSettings), m_pHistory(pHistory)
{
}

CAutoCompleteDlg::~CAutoCompleteDlg() = default;

// Runs in both directions: it fills the controls when the dialog opens and reads them on
// UpdateData(TRUE).
void CAutoCompleteDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AC_LIST, m_list);
    DDX_Check(pDX, IDC_AC_ENABLE, m_bEnabled);
    DDX_Check(pDX, IDC_AC_LOAD_HISTORY, m_bLoadHistory);
    DDX_Text(pDX, IDC_AC_NUM_CHARS, m_nNumChars);
    // Has to follow the DDX_Text of the same field, since a failed check puts the focus on the
    // control exchanged last. Entering 11 makes UpdateData return FALSE, which stops both OnAdd
    // and OnOK.
    DDV_MinMaxInt(pDX, m_nNumChars, 0, 10);
    DDX_Control(pDX, IDC_AC_NUM_CHARS, m_editNumChars);
    DDX_Control(pDX, IDC_AC_WORD, m_editWord);
    DDX_Text(pDX, IDC_AC_WORD, m_strWord);
    DDX_Control(pDX, IDC_AC_ENABLE, m_btnEnable);
    DDX_Control(pDX, IDC_AC_AFTER_LABEL, m_staticAfter);
    DDX_Control(pDX, IDC_AC_CHARS_LABEL, m_staticChars);
}

BOOL CAutoCompleteDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; using them earlier
    // would fail.
    CDialog::OnInitDialog();
    // The font is a member because the controls go on using its handle as long as they are shown.
    m_font.CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    m_list.SetFont(&m_font);
    m_editNumChars.SetFont(&m_font);
    m_editWord.SetFont(&m_font);
    if (m_pHistory)
        for (INT_PTR i = 0; i < m_pHistory->GetSize(); ++i)
            m_list.AddString(m_pHistory->GetAt(i));
    // Hidden controls still take part in the data exchange, so their values come back unchanged on
    // OK. The history check box and the word list stay visible.
    if (m_bHideSettings) {
        m_btnEnable.ShowWindow(SW_HIDE);
        m_staticAfter.ShowWindow(SW_HIDE);
        m_staticChars.ShowWindow(SW_HIDE);
        m_editNumChars.ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CAutoCompleteDlg::OnAdd()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strWord.IsEmpty())
        return;
    // New words go on top, matching the latest-first order of InsertItem. The history array is
    // untouched until OK.
    m_list.InsertString(0, m_strWord);
    m_strWord.Empty();
    m_editWord.SetWindowText("");
    m_editWord.SetFocus();
}

void CAutoCompleteDlg::OnDelete()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    m_list.DeleteString(static_cast<UINT>(sel));
    // The next word has moved to the same index, so repeated deletes walk down the list.
    m_list.SetCurSel(sel);
}

void CAutoCompleteDlg::OnOK()
{
    // The fields are checked first, so that a refused OK followed by Cancel leaves the
    // history as it was.
    if (!UpdateData(TRUE))
        return;
    if (m_pHistory) {
        m_pHistory->RemoveAll();
        for (int i = 0; i < m_list.GetCount(); ++i) {
            CString item;
            m_list.GetText(i, item);
            if (!item.IsEmpty())
                m_pHistory->Add(item);
        }
    }
    // Ends the dialog directly, as CDialog::OnOK would run the data exchange a second time.
    EndDialog(IDOK);
}
