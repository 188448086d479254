// The dialogs and views of the shared foundation, each with sample content, opened the way the
// programs open them.
#include "Gallery.h"

#include "afx/path.h"
#include "afxdao.h"
#include "audio/msacm.h"
#include "dbview/EntryCountRecordset.h"
#include "dbview/ViewTable.h"
#include "serial/CommPortDlg.h"
#include "serial/PortsComboBox.h"
#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"
#include "spell/SpellDialogs.h"
#include "spell/SpellEngine.h"
#include "widgets/AutoCompleteOptions.h"
#include "widgets/ColorButton.h"
#include "widgets/DetailsFileDialog.h"
#include "widgets/SpecialChars.h"

#include <QComboBox>

namespace {

using tessgallery::CCamera;

// A spelling session whose first lexicon holds a few entries of each kind.
class CSampleChecker : public CSpellChecker
{
public:
    CSampleChecker()
    {
        AfxInstallSpellDialogs();
        const struct {
            const char* word;
            char action;
            const char* other;
        } entries[] = {{"teh", 'a', "the"},           {"recieve", 'a', "receive"}, {"adn", 'A', "and"},
                       {"cant", 'c', "can't"},        {"Tessaly", 'i', ""},        {"stenotype", 'i', ""},
                       {"irregardless", 'e', ""},     {"wont", 'C', "won't"},      {"hte", 'a', "the"},
                       {"occured", 'a', "occurred"}, {"seperate", 'a', "separate"}};
        // Without an open lexicon m_lexIds[0] would name none, so the session then simply stays
        // without the samples.
        if (m_nLexCount > 0)
            for (const auto& e : entries)
                SSCE_AddToLex(m_nSessionId, m_lexIds[0], e.word, e.action, e.other);
    }
};

// ---- the spelling dialogs ---------------------------------------------------------------------

TESS_GALLERY_ENTRY("correct-spelling", [](CCamera& camera) {
    CSampleChecker checker;
    CString replacement;
    camera.Modal([&] { checker.ShowSuggestionDlg("dictionery", replacement, nullptr, 0, 0, 1); });
});

TESS_GALLERY_ENTRY("correct-spacing", [](CCamera& camera) {
    CSampleChecker checker;
    CString spacing = ".  ";
    camera.Modal([&] { checker.ShowSpacingDlg(".   ", spacing); });
});

TESS_GALLERY_ENTRY("insert-punctuation", [](CCamera& camera) {
    CSampleChecker checker;
    CString text = "Q";
    camera.Modal([&] { checker.ShowPunctuationDlg(text); });
});

TESS_GALLERY_ENTRY("lexicons", [](CCamera& camera) {
    CSampleChecker checker;
    camera.Modal([&] { checker.EditLexicons(nullptr); });
});

TESS_GALLERY_ENTRY("spell-options", [](CCamera& camera) {
    CSampleChecker checker;
    camera.Modal([&] { checker.SetOptions(nullptr); });
});

// ---- small widgets ----------------------------------------------------------------------------

CAutoCompleteOptions SampleHistory()
{
    CAutoCompleteOptions options;
    options.SetEnabled(1);
    options.SetLoadHistory(1);
    for (const char* word : {"Plaintiff", "Defendant", "deposition", "Your Honor", "objection", "sustained",
                             "overruled", "exhibit", "stipulate", "counsel"})
        options.AddItem(word);
    return options;
}

TESS_GALLERY_ENTRY("auto-complete", [](CCamera& camera) {
    CAutoCompleteOptions options = SampleHistory();
    camera.Modal([&] { options.DoModalDialog(0); });
});

TESS_GALLERY_ENTRY("auto-complete-history", [](CCamera& camera) {
    CAutoCompleteOptions options = SampleHistory();
    camera.Modal([&] { options.DoModalDialog(1); });
});

TESS_GALLERY_MODAL("special-characters", CKRSpecialChars::GetSpecialChar());

// Colour buttons as an options dialog shows them: a swatch per colour, one with the focus.
constexpr UINT IDD_GALLERY_COLORS = 64001;
// First of four consecutive ids, 64011 to 64014: the template and DoDataExchange both add i to it,
// so the three after it must stay free.
constexpr int IDC_GALLERY_COLOR1 = 64011;

const CDialogTemplateRegistration g_colors(IDD_GALLERY_COLORS, [] {
    CDialogTemplate t("Colors", 160, 96);
    const char* const labels[4] = {"&Text:", "&Background:", "&Highlight:", "&Untranslated:"};
    for (int i = 0; i < 4; ++i)
        t.LText(labels[i], -1, 7, 9 + i * 18, 60, 8).PushButton("", IDC_GALLERY_COLOR1 + i, 70, 7 + i * 18, 30, 14, BS_OWNERDRAW);
    t.DefPushButton("OK", IDOK, 106, 7, 47, 14).PushButton("Cancel", IDCANCEL, 106, 25, 47, 14);
    return t;
}());

class CColorsDlg : public CDialog
{
public:
    CColorsDlg() : CDialog(IDD_GALLERY_COLORS) {}
    CColorButton m_buttons[4];
    void DoDataExchange(CDataExchange* pDX) override
    {
        for (int i = 0; i < 4; ++i)
            DDX_Control(pDX, IDC_GALLERY_COLOR1 + i, m_buttons[i]);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange, which ties m_buttons to the template's controls;
        // colours and focus come after it.
        CDialog::OnInitDialog();
        const COLORREF colors[3] = {RGB(0, 0, 0), RGB(255, 255, 224), RGB(0, 120, 215)};
        for (int i = 0; i < 3; ++i)
            m_buttons[i].m_color = colors[i];
        // The fourth keeps no colour: it paints as the button face.
        GotoDlgCtrl(&m_buttons[2]);
        // FALSE tells the dialog that the focus has been set here; TRUE would let it go to the
        // first control instead of the third swatch.
        return FALSE;
    }
};

TESS_GALLERY_ENTRY("color-buttons", [](CCamera& camera) {
    CColorsDlg dlg;
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("details-file-dialog", [](CCamera& camera) {
    // A folder of sample lessons for the list.
    const CString dir = CTessalyData().GetUserDir();
    AfxCreateFolders(dir);
    for (const char* name : {"Lesson 01.stn", "Lesson 02.stn", "Lesson 03.stn", "Speed drill.stn"})
        AfxWriteFileAtomic(dir + "\\" + name, "steno", 5);
    CQtUserInterface ui;
    CUIScope scope(&ui);
    CDetailsFileDialog dlg(TRUE, "stn", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "Steno files (*.stn)|*.stn|All Files (*.*)|*.*||");
    // The structure holds a bare pointer into dir's buffer, so dir must stay unchanged until the
    // dialog has closed.
    dlg.m_ofn.lpstrInitialDir = dir.GetString();
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("sound-selection", [](CCamera& camera) {
    CQtUserInterface ui;
    CUIScope scope(&ui);
    // Room for the chosen format with extra bytes after the fixed structure; cbwfx tells the
    // chooser how much it may write.
    std::vector<BYTE> format(64);
    ACMFORMATCHOOSE choose;
    choose.pwfx = reinterpret_cast<LPWAVEFORMATEX>(format.data());
    choose.cbwfx = static_cast<DWORD>(format.size());
    camera.Modal([&] { acmFormatChoose(&choose); });
});

TESS_GALLERY_ENTRY("message-box", [](CCamera& camera) {
    CQtUserInterface ui;
    CUIScope scope(&ui);
    // A yes/no box has no Cancel button. If it stays up after the camera's IDCANCEL and is a
    // QDialog, Modal ends it as rejected on the 51st 10 ms tick after that.
    camera.Modal([] { AfxMessageBox("Delete the selected entry\nAre you Sure?", MB_YESNO | MB_ICONQUESTION); });
});

// ---- serial ports -----------------------------------------------------------------------------

class CSamplePorts : public ISerialPortEnumerator
{
public:
    BOOL QueryDosDeviceNames(std::vector<CString>& names) override
    {
        // A fixed list instead of the machine's own, so the picture does not change with the
        // hardware. LPT1 is a parallel port among the serial ones.
        names = {"COM1", "COM3", "COM4", "LPT1"};
        return TRUE;
    }
};

constexpr UINT IDD_GALLERY_PORT = 64002;
constexpr int IDC_GALLERY_PORT = 64021;
constexpr int IDC_GALLERY_BAUD = 64022;

// The combo heights of 80 and 60 include the dropped list, so the port box reaches y 87, past the
// baud box at 25. The layout check counts the closed box only: with a 13 px font and a 13 px base
// height, 21 px become (21 * 8 + 12) / 13 = 13 units, and the box ends at 20.
const CDialogTemplateRegistration g_port(
    IDD_GALLERY_PORT, CDialogTemplate("Writer Port", 180, 70)
                          .LText("&Port:", -1, 7, 9, 40, 8)
                          .ComboBox(IDC_GALLERY_PORT, 50, 7, 70, 80, CBS_DROPDOWNLIST | WS_VSCROLL)
                          .LText("&Baud rate:", -1, 7, 27, 40, 8)
                          .ComboBox(IDC_GALLERY_BAUD, 50, 25, 70, 60, CBS_DROPDOWN | WS_VSCROLL)
                          .DefPushButton("OK", IDOK, 126, 7, 47, 14)
                          .PushButton("Cancel", IDCANCEL, 126, 25, 47, 14));

class CPortDlg : public CDialog
{
public:
    CPortDlg() : CDialog(IDD_GALLERY_PORT) {}
    CPortsComboBox m_port;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_GALLERY_PORT, m_port); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_port.EnumerateSerialPorts(1, 1, 1);
        // This 3 is the port number, COM3; the 3 given to SetCurSel below is an index from zero
        // and picks 9600, the fourth rate, as the box has no CBS_SORT to reorder them.
        m_port.SetCurSelByPort(3);
        // The baud box has no member, so it is fetched by id; the cast gives null for a missing or
        // different control, and the list then stays empty.
        if (auto* baud = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GALLERY_BAUD))) {
            for (const char* rate : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
                baud->AddString(rate);
            baud->SetCurSel(3);
        }
        return TRUE;
    }
};

TESS_GALLERY_ENTRY("port-list", [](CCamera& camera) {
    CSamplePorts ports;
    // The enumerator is passed by address: ports must outlive both dialogs, and the reset at the
    // end comes before ports is destroyed.
    AfxSetSerialPortEnumerator(&ports);
    {
        CPortDlg dlg;
        camera.Modal([&] { dlg.DoModal(); });
    }
    {
        CPortDlg dlg;
        // Modal calls the second lambda before it takes the picture, then finds the open list as
        // the active pop-up and draws it over the dialog. The suffix names the picture
        // port-list-open.
        camera.Modal([&] { dlg.DoModal(); },
                     [&](QWidget*) { dlg.m_port.ShowDropDown(TRUE); }, "open");
    }
    AfxSetSerialPortEnumerator(nullptr);
});

TESS_GALLERY_ENTRY("comm-port-debug", [](CCamera& camera) {
    CCommPortDlg dlg;
    // On failure no picture is taken, and Take reports that as the entry's fault.
    if (!dlg.Create())
        return;
    for (const char* line : {"06-14-24 09:30:01\tOpen: COM3: baud=9600 parity=N data=8 stop=1\r\n",
                             "06-14-24 09:30:01\tSetReadTimeouts\r\n",
                             "06-14-24 09:30:02\tRead\t80 41 00 00 C0 01 \r\n",
                             "06-14-24 09:30:02\tWrite\t06 \r\n",
                             "06-14-24 09:30:03\tRead Debug Data\tC0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 \r\n"})
        dlg.LogEvent(line);
    dlg.SetDlgItemText(IDC_COMMPORT_READ_DATA, "C0 01\r\n02 03");
    tessgallery::Settle();
    camera.Window(&dlg);
    // Resized by the user: the log grows, the entry and the button stay below it.
    CRect rc;
    dlg.GetWindowRect(&rc);
    dlg.MoveWindow(rc.left, rc.top, rc.Width() + 120, rc.Height() + 80);
    camera.Window(&dlg, "resized");
    dlg.DestroyWindow();
});

// ---- the recordset grid -----------------------------------------------------------------------

// Entries as a dictionary's list view shows them: number, outline and text; marked entries on
// the highlight colour.
class CSampleRecordset : public CEntryCountRecordset
{
public:
    explicit CSampleRecordset(CDaoDatabase* db) : CEntryCountRecordset(db) {}
    // Flags is created as a dbInteger field, so its value is the variant's 16-bit iVal. Bit 0x80
    // marks an entry, whatever the other bits hold.
    int IsMarked() override { return (GetFieldValue("Flags").iVal & 0x80) ? 1 : 0; }
};

class CSampleGrid : public CViewTable
{
public:
    // Paints one row at y from the recordset's current record and does not move it; the caller has
    // to position the set first.
    void DisplayRecord(CDC* pDC, int y) override
    {
        const CRect client = HostClientRect();
        const BOOL marked = static_cast<CSampleRecordset*>(m_pSet)->IsMarked();
        pDC->SetBkColor(GetSysColor(marked ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        pDC->SetTextColor(GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        CString number;
        number.Format("%d", m_nTopRow + m_nDrawRow);
        // Four edges bound three cells: 0, 50, 160 and the right edge when client.left is 0, so
        // the text column takes up what is left of the width.
        const int columns[4] = {client.left, client.left + 50, client.left + 160, client.right};
        const CString texts[3] = {number, m_pSet->GetFieldValue("Steno").GetString(),
                                  m_pSet->GetFieldValue("English").GetString()};
        for (int i = 0; i < 3; ++i) {
            const CRect cell(columns[i], y, columns[i + 1], y + m_nRowHeight);
            // ETO_OPAQUE fills the whole cell with the background colour, so a marked row is one
            // unbroken band; ETO_CLIPPED keeps long text out of the next column.
            pDC->ExtTextOut(cell.left + 3, y, ETO_OPAQUE | ETO_CLIPPED, &cell, texts[i]);
        }
    }
    void DrawHeader(CDC* pDC, int& y) override
    {
        CViewTable::DrawHeader(pDC, y);
        if (!m_bShowHeader)
            return;
        // The labels on the band's grey.
        pDC->SetBkColor(RGB(192, 192, 192));
        const char* const labels[3] = {"#", "STENO", "ENGLISH"};
        // The cell edges 0, 50 and 160 of DisplayRecord plus its 3 px indent; change both together
        // or the labels leave their columns.
        const int columns[3] = {3, 53, 163};
        for (int i = 0; i < 3; ++i)
            pDC->TextOut(columns[i], 3, labels[i]);
    }
    using CViewTable::HostClientRect;
};

TESS_GALLERY_ENTRY("recordset-grid", [](CCamera& camera) {
    const CString path = CTessalyData().GetUserDir() + "\\gallery.dct";
    AfxCreateFolders(CTessalyData().GetUserDir());
    CDaoDatabase db;
    db.Create(path);
    {
        // td and this rs end with the block, before the grid's own recordset opens the table.
        CDaoTableDef td(&db);
        td.Create("Entries");
        td.CreateField("Steno", dbText, 255);
        td.CreateField("English", dbText, 255);
        td.CreateField("Flags", dbInteger, 2);
        // ix keeps only a pointer to f, so f has to last until CreateIndex. FALSE means not
        // descending.
        CDaoIndexFieldInfo f[] = {{"Steno", FALSE}};
        CDaoIndexInfo ix;
        ix.m_strName = "StenoIndex";
        ix.m_pFieldInfos = f;
        ix.m_nFields = 1;
        // A primary index refuses duplicates, so each row below needs an outline of its own.
        ix.m_bPrimary = TRUE;
        td.CreateIndex(ix);
        td.Append();
        CDaoRecordset rs(&db);
        rs.Open(&td);
        const char* const rows[][2] = {
            {"A", "a"},           {"ABT", "about"},      {"AOBGS", "objection"}, {"AOEU", "I"},
            {"EBGS/HREUT", "exhibit"}, {"HRAOEUBG", "like"}, {"KAUPB/SEL", "counsel"}, {"KWR", "yes"},
            {"OEFR/RULD", "overruled"}, {"PHRAEUPB/TEUF", "plaintiff"}, {"PWAEUBG", "back"}, {"SKWR", "J"},
            {"STEUP/HRAEUT", "stipulate"}, {"STKPWHR", "Your Honor"}, {"SUS/TAEUPBD", "sustained"},
            {"TKEFPB/TKAPBT", "defendant"}, {"TKPOGS", "deposition"}, {"TH", "this"}, {"THA", "that"},
            {"TPH", "in"}, {"WAS", "was"}, {"WEU", "with"}};
        db.m_pWorkspace->BeginTrans();
        int n = 0;
        for (const auto& row : rows) {
            rs.AddNew();
            rs.SetFieldValue("Steno", row[0]);
            rs.SetFieldValue("English", row[1]);
            // Rows 4 and 9 counted from zero, exhibit and plaintiff, are marked. The cast to short
            // picks the 16-bit variant that IsMarked reads back.
            rs.SetFieldValue("Flags", COleVariant(static_cast<short>(n == 4 || n == 9 ? 0x80 : 0)));
            rs.Update();
            ++n;
        }
        db.m_pWorkspace->CommitTrans();
    }
    CSampleRecordset rs(&db);
    rs.Open(dbOpenTable, "Entries");
    // An index can be chosen only on a table-type recordset, hence dbOpenTable; it puts the rows
    // in outline order for the grid.
    rs.SetCurrentIndex("StenoIndex");
    rs.MoveFirst();
    auto* view = new CSampleGrid;  // a view deletes itself when its window goes
    view->m_bShowHeader = TRUE;
    view->Create(nullptr, "Dictionary", WS_VSCROLL, CRect(0, 0, 420, 230), nullptr, AFX_IDW_PANE_FIRST);
    view->m_font.CreatePointFont(90, "MS Sans Serif");
    // The view borrows rs, which DisplayRecord reads, so it is set before the window is shown; rs
    // and db outlive the window destroyed below.
    view->m_pSet = &rs;
    view->OnInitialUpdate();
    view->Top();
    view->GetWidget()->show();
    view->GetWidget()->activateWindow();
    tessgallery::Settle();
    view->SetFocus();
    view->LineDown();
    view->LineDown();
    camera.Window(view);
    view->DestroyWindow();
});

}  // namespace
