/*
 * Lays out two serial-port dialogs and a list of a transcript's exhibits, and handles their input.
 * A port dialog reads its profile section when it opens, fills its two lists from that, and writes
 * the choices back on OK. The exhibits dialog walks the document, sorts what it finds and pairs a
 * marking with the admission right after it, so the pairing depends on the sort having run. Both
 * kinds bind their lists in the base OnInitDialog, which has to come before the code that fills
 * them.
 */
#include "DormantDlgs.h"

#include "model/TranscriptDoc.h"

#include "afx/profile.h"
#include "afx/ui_service.h"

#include <QAbstractItemView>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int IDC_EXHIBITS_VIEW = 3;
const char kExhibitsSection[] = "ExhibitsDlg";

CDialogTemplate PortTemplate(const char* caption)
{
    CDialogTemplate t(caption, 186, 82);
    t.GroupBox("Port Parameters", -1, 7, 7, 116, 68)
        .LText("P&ort", -1, 15, 22, 40, 10)
        .ComboBox(IDC_PORT_LIST, 58, 20, 58, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .LText("&Baud Rate", -1, 15, 44, 40, 10)
        .ComboBox(IDC_BAUD_LIST, 58, 42, 58, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 129, 7, 50, 14)
        .PushButton("Cancel", IDCANCEL, 129, 25, 50, 14);
    return t;
}

const CDialogTemplateRegistration g_viewer(IDD_VIEWER_PORT_OPTIONS, PortTemplate("Viewer Options"));
const CDialogTemplateRegistration g_docSync(IDD_DOC_SYNC_OPTIONS, PortTemplate("Doc Sync Options"));
const CDialogTemplateRegistration g_exhibits(IDD_EXHIBITS,
    CDialogTemplate("Exhibits", 260, 160)
        .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT)
        .ListCtrl(IDC_EXHIBITS_LIST, 7, 7, 246, 126, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)
        .DefPushButton("&View", IDC_EXHIBITS_VIEW, 149, 139, 50, 14)
        .PushButton("&Close", IDCANCEL, 203, 139, 50, 14));

// The caller passes a font that its dialog holds as a member: a control does not take ownership of
// the font set on it, so the CFont has to live as long as the control draws with it.
void MakeBoldArial(CFont& font)
{
    font.CreateFont(15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

// A match by prefix and in exact case: "STATE OF X" counts, "State" does not, and neither does an
// empty text.
bool IsPlaintiffSide(const CString& whose)
{
    for (const char* p : {"PLAINTIFF", "STATE", "GOVERNMENT"})
        if (std::strncmp(whose.GetString(), p, std::strlen(p)) == 0)
            return true;
    return false;
}

bool StartsWithDigit(const CString& s) { return !s.IsEmpty() && s[0] >= '0' && s[0] <= '9'; }

// <0, 0, >0 as a comes before, with or after b by number.
int CompareNumbers(const CString& a, const CString& b)
{
    // Two numbers compare by value, so "9" comes before "10", which as text it would not. strtol
    // stops at the first character that is no digit, so "10A" counts as 10 here.
    if (StartsWithDigit(a) && StartsWithDigit(b)) {
        const long x = std::strtol(a.GetString(), nullptr, 10);
        const long y = std::strtol(b.GetString(), nullptr, 10);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return std::strcmp(a.GetString(), b.GetString());
}

CString PageText(CTranscriptDoc& doc, const CDocPosition& pos)
{
    CString s;
    // Right-aligned in five places, so that page "12" gets three spaces before it; a longer page
    // number is not cut.
    s.Format("%5s", doc.GetPrintPageNumber(pos.Page()).GetString());
    return s;
}

}  // namespace

// ---- port options ----

CPortOptionsDlg::CPortOptionsDlg(UINT nIDTemplate, const char* pszSection, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_strSection(pszSection)
{
}

const std::vector<CString>& CPortOptionsDlg::BaudRates()
{
    static const std::vector<CString> rates = {"110",   "300",   "600",   "1200",   "2400",   "4800",   "9600",  "14400",
                                               "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
    return rates;
}

BOOL CPortOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();  // binds the port list
    MakeBoldArial(m_font);
    m_ports.SetFont(&m_font);
    GetDlgItem(IDC_BAUD_LIST)->SetFont(&m_font);
    CAppProfile* profile = AfxGetAppProfile();
    m_nPort = static_cast<int>(profile->GetProfileInt(m_strSection, "Port", 1));
    m_strBaud = profile->GetProfileString(m_strSection, "Baud", "2400");
    m_ports.EnumerateSerialPorts(0, 0, 0);
    m_ports.AddRemoveNone(0);  // the list puts "NONE" into an empty list: serial ports only
    m_ports.SetCurSelByPort(static_cast<unsigned int>(m_nPort));
    auto* baud = static_cast<CComboBox*>(GetDlgItem(IDC_BAUD_LIST));
    for (const CString& rate : BaudRates())
        baud->AddString(rate);
    // A stored rate that is not offered gives -1 here, and SetCurSel(-1) leaves the box without a
    // choice. The default "2400" selects index 4.
    baud->SetCurSel(baud->FindStringExact(-1, m_strBaud));
    return TRUE;
}

void CPortOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PORT_LIST, m_ports);
    // The rate is exchanged only on saving. The first exchange runs inside the base OnInitDialog,
    // before the profile is read and the rates are added, so there is nothing to select at that
    // time.
    if (pDX->m_bSaveAndValidate)
        DDX_CBString(pDX, IDC_BAUD_LIST, m_strBaud);
}

void CPortOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_ports.GetCurSel() >= 0)  // a machine without serial ports keeps the stored one
        m_nPort = static_cast<int>(m_ports.GetPort());
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(m_strSection, "Port", m_nPort);
    // Without a chosen rate the exchange yields an empty text. It is not written, so the profile
    // keeps the rate it had.
    if (!m_strBaud.IsEmpty())
        profile->WriteProfileString(m_strSection, "Baud", m_strBaud);
    EndDialog(IDOK);
}

// ---- exhibits ----

CExhibitsDlg::CExhibitsDlg(CTranscriptDoc* pDoc, CWnd* pParent) : CDialog(IDD_EXHIBITS, pParent), m_pDoc(pDoc), m_pParent(pParent) {}

BOOL CExhibitsDlg::Create() { return CDialog::Create(IDD_EXHIBITS, m_pParent); }

// Each test decides only when the one before it ties. Two exhibits that agree in side, number and
// type give false both ways, as std::stable_sort requires of its comparison.
bool CExhibitsDlg::Before(const CKRExhibit& a, const CKRExhibit& b)
{
    const bool pa = IsPlaintiffSide(a.GetWhose()), pb = IsPlaintiffSide(b.GetWhose());
    if (pa != pb)
        return pa;
    const int byNumber = CompareNumbers(a.GetNumber(), b.GetNumber());
    if (byNumber != 0)
        return byNumber < 0;
    return a.GetType() == 0 && b.GetType() == 1;
}

void CExhibitsDlg::SortMarks(std::vector<ExhibitMark>& marks)
{
    // Marks that tie keep the order in which they were collected.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ExhibitMark& a, const ExhibitMark& b) { return Before(a.exhibit, b.exhibit); });
}

std::vector<ExhibitMark> CExhibitsDlg::CollectMarks(CTranscriptDoc& doc)
{
    std::vector<ExhibitMark> marks;
    CDocPosition pos;
    doc.MovePosBegOfDoc(pos);
    int index = -1;
    // pos and index carry the search from one call to the next, so neither may be reset inside the
    // loop. An id of -1 ends it. pos is copied into the mark right after the call, before the next
    // search changes it.
    for (int id = doc.FindNextExhibit(pos, index); id != -1; id = doc.FindNextExhibit(pos, index)) {
        ExhibitMark m;
        if (doc.GetExhibit(id, m.exhibit) == 0)
            continue;
        m.pos = pos;
        marks.push_back(m);
    }
    SortMarks(marks);
    return marks;
}

BOOL CExhibitsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();  // binds the list
    MakeBoldArial(m_font);
    m_list.SetFont(&m_font);
    if (auto* view = qobject_cast<QAbstractItemView*>(m_list.GetWidget())) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The view is also the context object, so Qt drops this connection when the view is
        // destroyed.
        QObject::connect(view, &QAbstractItemView::doubleClicked, view, [this] { OnView(); });
    }
    CAppProfile* profile = AfxGetAppProfile();
    const int x = static_cast<int>(profile->GetProfileInt(kExhibitsSection, "Spacing X", -1));
    const int y = static_cast<int>(profile->GetProfileInt(kExhibitsSection, "Spacing Y", -1));
    // Both values default to -1, so a dialog without a stored place stays where it was created.
    // The window keeps its present size; only its corner is restored.
    if (x >= 0 && y >= 0) {
        CRect rc;
        GetWindowRect(&rc);
        const CRect placed(x, y, x + rc.Width(), y + rc.Height());
        if (AfxFitsVirtualScreen(placed))
            MoveWindow(&placed);
    }
    // From here on OnMove stores the position. Moves during creation and the one made by
    // MoveWindow above come earlier, so they do not overwrite the stored place.
    m_bPlaced = TRUE;
    m_list.InsertColumn(0, "Exhibit", LVCFMT_LEFT, 65);
    m_list.InsertColumn(1, "Whose", LVCFMT_LEFT, 85);
    m_list.InsertColumn(2, "Description", LVCFMT_LEFT, 117);
    m_list.InsertColumn(3, "MAR", LVCFMT_LEFT, 45);
    m_list.InsertColumn(4, "ADM", LVCFMT_LEFT, 45);
    FillList();
    return TRUE;
}

void CExhibitsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXHIBITS_LIST, m_list);
}

void CExhibitsDlg::FillList()
{
    m_list.DeleteAllItems();
    if (!m_pDoc)
        return;
    const std::vector<ExhibitMark> marks = CollectMarks(*m_pDoc);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const CKRExhibit& e = marks[i].exhibit;
        // Only markings (type 0) get a row. The sort puts an admission (type 1) behind the marking
        // of the same number, so one look at the next mark fills the last column: number 3 marked
        // and then admitted gives one row with two pages.
        if (e.GetType() != 0)
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), e.GetNumber());
        m_list.SetItemText(row, 1, e.GetWhose());
        m_list.SetItemText(row, 2, e.GetDescription());
        m_list.SetItemText(row, 3, PageText(*m_pDoc, marks[i].pos));
        if (i + 1 < marks.size()) {
            const CKRExhibit& next = marks[i + 1].exhibit;
            if (next.GetType() == 1 && next.GetWhose() == e.GetWhose() && next.GetNumber() == e.GetNumber())
                m_list.SetItemText(row, 4, PageText(*m_pDoc, marks[i + 1].pos));
        }
        m_list.SetItemData(row, static_cast<DWORD_PTR>(e.GetID()));
    }
}

void CExhibitsDlg::OnView()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    CString s;
    // Rows count from 0, so the third row shows 3. With no row selected GetNextItem gives -1 and
    // the message shows 0.
    s.Format("%d", row + 1);
    AfxMessageBox(s, MB_OK);
}

void CExhibitsDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    if (!m_bPlaced)
        return;
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kExhibitsSection, "Spacing X", rc.left);
    profile->WriteProfileInt(kExhibitsSection, "Spacing Y", rc.top);
}

BOOL CExhibitsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EXHIBITS_VIEW && HIWORD(wParam) == BN_CLICKED) {
        OnView();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
