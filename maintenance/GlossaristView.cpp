/*
 * Shows the open dictionary as a scrolling table with a clickable header, and keeps the view's
 * options, top row and selection in step with the document. Nearly all work goes through
 * GetDictRecord, whose null result means that no dictionary is open. A paint lays out the columns
 * in DrawHeader and then draws rows from m_cols. Document hints drive opening, reopening and
 * closing; passes over the flags are put off to a posted message. The selection is held as a
 * bookmark of the top row, m_varTop, plus the offset m_nSel, and survives closing as a flag bit
 * written into the entry itself.
 */
#include "GlossaristView.h"

#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "settings/TessalyData.h"

#include <algorithm>
#include <utility>

// Lets the framework create the view from its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CGlossaristView, CViewTable)

namespace {

const char* const kSection = "MainView";

// Widths of the columns are the widths of these texts in the list font.
const char* const kNumWidthText = "9999999 ";
const char* const kFlagsWidthText = " P S C L N D OrPr";
const char* const kCountWidthText = " COUNTx";
const char* const kModifiedWidthText = "xxMODIFIED";
const char* const kCreatedWidthText = "xxCREATED";
const char* const kTranslatedWidthText = "xxTRANSLATED";

// Measures with the font now selected into the device context, so the list font must be selected
// before the columns are laid out.
int TextWidth(CDC* pDC, const char* text) { return pDC->GetTextExtent(CString(text)).cx; }

// A cell: clipped to its rectangle, on an opaque background.
void Cell(CDC* pDC, int left, int right, int y, int height, int inset, const CString& text) {
    // A hidden column has equal edges and ends here, so callers need not test for it.
    if (right <= left) return;
    const CRect rc(left, y, right, y + height);
    // The inset moves the text alone. The background fills the whole cell, which wipes what an
    // earlier paint left there.
    pDC->ExtTextOut(left + inset, y, ETO_CLIPPED | ETO_OPAQUE, &rc, text);
}

// The descending orders show the "newest on top" icon; the others the ascending one.
BOOL IsDescendingIndex(const CString& index) {
    return index == CDictRecord::m_strIndDateDesc || index == CDictRecord::m_strIndCreationDateDesc ||
           index == CDictRecord::m_strIndTranDateDesc;
}

}  // namespace

// Runs before the view has a window: it loads the options, builds the font and opens the history
// dictionary, and leaves the recordset to the first update.
CGlossaristView::CGlossaristView() {
    ReadOptions();
    m_bBorder = FALSE;
    m_nSearchKind = 0;
    m_nProofreadTimer = 0;
    OpenHistoryDictionary();
}

CGlossaristView::~CGlossaristView() {
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        if (m_historyDictionary.IsOpen()) m_historyDictionary.Close();
    } catch (const CDaoException&) {
    }
}

CGlossaristDoc* CGlossaristView::GetDocument() const { return dynamic_cast<CGlossaristDoc*>(m_pDocument); }

// Looks the recordset up afresh on each call instead of trusting m_pSet, which may be out of date
// after the document closes or reopens. Callers must test for null.
CDictRecord* CGlossaristView::GetDictRecord() const {
    CGlossaristDoc* doc = GetDocument();
    return doc && doc->IsDictionaryOpen() ? doc->m_pDictRecord : nullptr;
}

void CGlossaristView::ReadOptions() {
    CAppProfile* p = AfxGetAppProfile();
    m_bUnmarkAllOnOpen = p->GetProfileInt(kSection, "UnmarkAllOnOpen", 1) != 0;
    // The size is in tenths of a point: the default 100 gives a 10 point font.
    const int size = static_cast<int>(p->GetProfileInt(kSection, "FontSize", 100));
    const BOOL italic = p->GetProfileInt(kSection, "FontIsItalic", 0) != 0;
    const BOOL bold = p->GetProfileInt(kSection, "FontIsBold", 0) != 0;
    const CString face = p->GetProfileString(kSection, "FontName", "Courier");
    m_bShowHeader = p->GetProfileInt(kSection, "ShowHeader", 1) != 0;
    m_bShowEntryNumbers = p->GetProfileInt(kSection, "ShowEntryNumbers", 0) != 0;
    m_bShowTranCount = p->GetProfileInt(kSection, "ShowTranCount", 0) != 0;
    // The application object's value wins over the profile when there is one, so both agree on the
    // setting during the session.
    if (CGlossaristApp* app = GlossaristApp())
        m_bCheckFormatOnOpen = app->GetCheckFormatOnOpen();
    else
        m_bCheckFormatOnOpen = p->GetProfileInt(kSection, "CheckFormatOnOpen", 1) != 0;
    m_bShowDate = p->GetProfileInt(kSection, "ShowDate", 0) != 0;
    m_bShowCreatedDate = p->GetProfileInt(kSection, "ShowCreatedDate", 0) != 0;
    m_bShowTranslatedDate = p->GetProfileInt(kSection, "ShowTranslatedDate", 0) != 0;
    m_bSpecialDownScrolling = p->GetProfileInt(kSection, "SpecialDownScrolling", 0) != 0;
    m_bConfirmDelete = p->GetProfileInt(kSection, "ConfirmDelete", 1) != 0;
    m_nProofreadDuration = static_cast<int>(p->GetProfileInt(kSection, "ProofreadDuration", 1000));
    CTessalyData settings;
    m_nStenoLayout = static_cast<short>(settings.GetStenoKeyboardLayout());

    CFont point;
    // CreatePointFont turns the point size into a logical height but takes no weight or italic.
    // The temporary font is therefore read back as a LOGFONT, those two fields are changed, and
    // the list font is made from the result.
    point.CreatePointFont(size, face);
    LOGFONT lf{};
    point.GetLogFont(&lf);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    MakeListFont(lf);
}

void CGlossaristView::MakeListFont(const LOGFONT& lf) {
    // A font object holds one handle, so the old font must go before another is created in it.
    if (m_font.IsCreated()) m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

// The entry name must match the one ReadOptions uses, or the saved value is not found when the
// next view is built.
void CGlossaristView::WriteOption(LPCTSTR lpszEntry, int nValue) {
    AfxGetAppProfile()->WriteProfileInt(kSection, lpszEntry, nValue);
}

void CGlossaristView::OpenHistoryDictionary() {
    // A second call leaves an open history dictionary alone. A missing file is created, along with
    // its folder; after a failure IsOpen stays the test for whether there is history.
    if (m_historyDictionary.IsOpen()) return;
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    const CString path = folder + "\\_history.dct";
    try {
        if (!AfxFileExists(path)) {
            AfxCreateFolders(folder);
            m_historyDictionary.Create(path);
        } else {
            m_historyDictionary.Open(path, FALSE, FALSE, "");
        }
    } catch (const CDaoException&) {
        // Add and Modify then run without history.
    }
}

// ---- state ---------------------------------------------------------------------------------------

BOOL CGlossaristView::IsDictionaryOpen() const { return GetDictRecord() != nullptr; }

// Both ends are true together just when the recordset is empty. One alone means the position has
// run off that end of a recordset that does have entries.
BOOL CGlossaristView::IsDictionaryWithEntries() const {
    CDictRecord* rs = GetDictRecord();
    return rs && !(rs->IsEOF() && rs->IsBOF());
}

// Each optional column needs its option and at least one entry, so an empty dictionary is laid out
// with steno, English and flags alone.
BOOL CGlossaristView::IsEntryNumberColumnShown() const { return m_bShowEntryNumbers && IsDictionaryWithEntries(); }
BOOL CGlossaristView::IsTranCountColumnShown() const { return m_bShowTranCount && IsDictionaryWithEntries(); }
BOOL CGlossaristView::IsModifiedColumnShown() const { return m_bShowDate && IsDictionaryWithEntries(); }
BOOL CGlossaristView::IsCreatedColumnShown() const { return m_bShowCreatedDate && IsDictionaryWithEntries(); }
BOOL CGlossaristView::IsTranslatedColumnShown() const { return m_bShowTranslatedDate && IsDictionaryWithEntries(); }

void CGlossaristView::TakeRecordset() { m_pSet = GetDictRecord(); }

// Makes the selected entry the current record by going to the top row's bookmark and moving down
// m_nSel rows; with m_nSel at 3 it ends on the fourth visible row. This moves the shared
// recordset, so a caller that needs the old position must save it first.
BOOL CGlossaristView::PositionOnSelected() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr || rs->IsEmpty() || m_varTop.vt == VT_EMPTY) return FALSE;
    try {
        rs->SetBookmark(m_varTop);
        if (m_nSel > 0) rs->Move(m_nSel);
        // A selection beyond the last entry leaves no current record, and callers must not read or
        // edit then.
        return !rs->IsEOF() && !rs->IsBOF();
    } catch (const CDaoException&) {
        return FALSE;
    }
}

// A missing string leaves the status line as it was.
void CGlossaristView::ShowStatusString(UINT nID) {
    CString text;
    if (!text.LoadString(nID)) return;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetMessageText(text);
    else
        AfxGetUI()->SetStatusText(text);
}

void CGlossaristView::CountEntriesWithStatus() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    CFrameWnd* frame = GetParentFrame();
    auto status = [&](LPCTSTR text) {
        if (frame)
            frame->SetMessageText(text);
        else
            AfxGetUI()->SetStatusText(text);
    };
    status("Please wait, counting entries...");
    {
        // The inner block ends the wait cursor before the status text returns to "Ready".
        CWaitCursor wait;
        try {
            COleVariant here;
            // A bookmark can be taken only from a current record. At either end there is none, so
            // nothing is saved or put back.
            const bool onEntry = !rs->IsEOF() && !rs->IsBOF();
            if (onEntry) here = rs->GetBookmark();
            rs->CountEntries();
            if (onEntry) rs->SetBookmark(here);
        } catch (const CDaoException&) {
        }
    }
    // Reached after a failed count too, since the exception was swallowed above; the waiting text
    // never stays behind.
    status("Ready");
}

// ---- painting ------------------------------------------------------------------------------------

void CGlossaristView::OnDraw(CDC* pDC) {
    // Refreshed before the base class paints, so that it does not draw from a recordset the
    // document has since closed or replaced.
    m_pSet = GetDictRecord();
    CViewTable::OnDraw(pDC);
}

// Fixed columns are placed from the right edge leftwards and hidden ones get width 0; steno and
// English share the rest. With a client width of 800, flags of 140 and no optional columns, rest
// is 800 - 140 - 3 = 657. Steno then runs from 0 to 331, English from 331 to 660, and flags from
// 660 to 800.
void CGlossaristView::LayoutColumns(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    Columns c;
    c.numWidth = IsEntryNumberColumnShown() ? TextWidth(pDC, kNumWidthText) : 0;
    const int flags = TextWidth(pDC, kFlagsWidthText);
    const int count = IsTranCountColumnShown() ? TextWidth(pDC, kCountWidthText) : 0;
    const int modified = IsModifiedColumnShown() ? TextWidth(pDC, kModifiedWidthText) : 0;
    const int created = IsCreatedColumnShown() ? TextWidth(pDC, kCreatedWidthText) : 0;
    const int translated = IsTranslatedColumnShown() ? TextWidth(pDC, kTranslatedWidthText) : 0;
    // The 3 pixels are the inset of the steno text. A window too narrow for the fixed columns
    // gives rest 0 instead of a negative width.
    const int rest = std::max(0, W - c.numWidth - flags - count - modified - created - translated - 3);
    c.stenoWidth = rest / 2;
    // English takes the odd pixel: 657 splits into 328 and 329, so no gap opens before the flags.
    c.englishWidth = rest - c.stenoWidth;
    c.translatedRight = W;
    c.translatedLeft = W - translated;
    c.createdRight = c.translatedLeft;
    c.createdLeft = c.createdRight - created;
    c.modifiedRight = c.createdLeft;
    c.modifiedLeft = c.modifiedRight - modified;
    c.countRight = c.modifiedLeft;
    c.countLeft = c.countRight - count;
    c.flagsRight = c.countLeft;
    c.flagsLeft = c.flagsRight - flags;
    c.numLeft = 0;
    // The number cell reaches 3 pixels into the steno cell to make up for its own inset.
    // DisplayRecord draws the number first, and the steno cell then paints over the overlap.
    c.numRight = c.numWidth > 0 ? c.numWidth + 3 : 0;
    c.stenoLeft = c.numWidth;
    c.stenoRight = c.stenoLeft + c.stenoWidth + 3;
    c.englishLeft = c.stenoRight;
    c.englishRight = c.englishLeft + c.englishWidth;
    m_cols = c;
}

void CGlossaristView::DrawOrderIcon(CDC* pDC, const CRect& label, int textWidth, BOOL bDescending) {
    // A 16 by 16 icon just after the sorted column's label, centred in the header row: a
    // triangle pointing up (ascending) or down (newest on top).
    const int left = label.left + textWidth + 4;
    // In a row 20 pixels high the icon starts 2 pixels below the top.
    const int top = label.top + (label.Height() - 16) / 2;
    POINT pts[3];
    if (bDescending) {
        pts[0] = POINT{left + 3, top + 5};
        pts[1] = POINT{left + 12, top + 5};
        pts[2] = POINT{left + 7, top + 11};
    } else {
        pts[0] = POINT{left + 3, top + 11};
        pts[1] = POINT{left + 12, top + 11};
        pts[2] = POINT{left + 7, top + 5};
    }
    CBrush brush(RGB(64, 64, 64));
    CPen pen(PS_SOLID, 1, RGB(64, 64, 64));
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->Polygon(pts, 3);
    // The old brush and pen must go back before the local ones are destroyed, because GDI does not
    // delete an object that is still selected.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

// On entry y is the top of the header text, and the base class moves it to where the rows begin.
// The layout runs first even when the header is hidden, since DisplayRecord reads m_cols.
void CGlossaristView::DrawHeader(CDC* pDC, int& y) {
    LayoutColumns(pDC);
    // Emptied on each paint, so a column that has been hidden, or a header switched off, no longer
    // answers clicks at its old place.
    m_rcHeaderSteno.SetRectEmpty();
    m_rcHeaderEnglish.SetRectEmpty();
    m_rcHeaderCount.SetRectEmpty();
    m_rcHeaderModified.SetRectEmpty();
    m_rcHeaderCreated.SetRectEmpty();
    m_rcHeaderTranslated.SetRectEmpty();
    if (!m_bShowHeader) {
        CViewTable::DrawHeader(pDC, y);
        return;
    }
    const int textTop = y;
    CViewTable::DrawHeader(pDC, y);  // the grey band, its bottom line and the header height
    const int bottom = y;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
    const Columns& c = m_cols;
    // Draws the text clipped to one row but returns a rectangle over the full header height, which
    // becomes the click area. A hidden column returns an empty rectangle.
    auto label = [&](int left, int right, const char* text) {
        if (right <= left) return CRect(left, 0, left, bottom);
        const CRect rc(left, 0, right, bottom);
        const CRect clip(left, textTop, right, textTop + m_nRowHeight);
        pDC->ExtTextOut(left, textTop, ETO_CLIPPED, &clip, CString(text));
        return rc;
    };
    // The returned rectangle is dropped because no order belongs to the entry number, so clicks
    // there do nothing.
    if (IsEntryNumberColumnShown()) label(3, c.numWidth + 3, "#");
    // The label starts 3 pixels in, level with the inset steno text of the rows, and ends at the
    // same edge as the steno cell.
    m_rcHeaderSteno = label(c.numWidth + 3, c.numWidth + 3 + c.stenoWidth, "STENO");
    m_rcHeaderEnglish =
        label(c.numWidth + 3 + c.stenoWidth, c.numWidth + 3 + c.stenoWidth + c.englishWidth, "ENGLISH");
    label(c.flagsLeft, c.flagsRight, "FLAGS");
    if (IsTranCountColumnShown()) m_rcHeaderCount = label(c.countLeft, c.countRight, "COUNT");
    if (IsModifiedColumnShown()) m_rcHeaderModified = label(c.modifiedLeft, c.modifiedRight, "MODIFIED");
    if (IsCreatedColumnShown()) m_rcHeaderCreated = label(c.createdLeft, c.createdRight, "CREATED");
    if (IsTranslatedColumnShown()) m_rcHeaderTranslated = label(c.translatedLeft, c.translatedRight, "TRANSLATED");

    // The order indicator beside the sorted column's label.
    if (CDictRecord* rs = GetDictRecord()) {
        // The current index decides which label gets the icon; an index that matches none of these
        // leaves rc null and draws none.
        const CString index = rs->GetCurrentIndex();
        const CRect* rc = nullptr;
        const char* text = nullptr;
        if (index == CDictRecord::m_strIndSteno) {
            rc = &m_rcHeaderSteno;
            text = "STENO";
        } else if (index == CDictRecord::m_strIndEnglish) {
            rc = &m_rcHeaderEnglish;
            text = "ENGLISH";
        } else if (index == CDictRecord::m_strIndTranCount) {
            rc = &m_rcHeaderCount;
            text = "COUNT";
        } else if (index == CDictRecord::m_strIndDateAsc || index == CDictRecord::m_strIndDateDesc) {
            rc = &m_rcHeaderModified;
            text = "MODIFIED";
        } else if (index == CDictRecord::m_strIndCreationDateAsc || index == CDictRecord::m_strIndCreationDateDesc) {
            rc = &m_rcHeaderCreated;
            text = "CREATED";
        } else if (index == CDictRecord::m_strIndTranDateAsc || index == CDictRecord::m_strIndTranDateDesc) {
            rc = &m_rcHeaderTranslated;
            text = "TRANSLATED";
        }
        // The sorted column may itself be hidden. Its rectangle is then empty, and the icon would
        // otherwise be drawn over another column.
        if (rc && !rc->IsRectEmpty()) {
            const CRect band(rc->left, textTop, rc->right, textTop + m_nRowHeight);
            // Keeps the icon inside its own column. Without the restore, the narrowed clip would
            // stay on the device context and cut off the rows drawn after the header.
            const int saved = pDC->SaveDC();
            pDC->IntersectClipRect(rc->left, 0, rc->right, bottom);
            DrawOrderIcon(pDC, band, TextWidth(pDC, text), IsDescendingIndex(index));
            pDC->RestoreDC(saved);
        }
    }
    pDC->SetTextColor(oldText);
    pDC->SetBkMode(oldMode);
}

// Draws whichever entry is the recordset's current record and does not move it, so the caller must
// position it first. Relies on the column layout made by DrawHeader in the same paint.
void CGlossaristView::DisplayRecord(CDC* pDC, int y) {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    // The highlight colours stand for the mark stored in the entry's flags, not for the selected
    // row.
    const BOOL marked = rs->IsMarked();
    pDC->SetBkMode(OPAQUE);
    pDC->SetBkColor(GetSysColor(marked ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    pDC->SetTextColor(GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const Columns& c = m_cols;
    const int h = m_nRowHeight;
    CString text;
    if (c.numWidth > 0) {
        // The number is a plain sum, not a lookup: a top row of 40 and a draw row of 2 show 42.
        // Code that changes the top bookmark must therefore keep m_nTopRow in step.
        text.Format("%d", m_nTopRow + m_nDrawRow);
        Cell(pDC, c.numLeft, c.numRight, y, h, 3, text);
    }
    Cell(pDC, c.stenoLeft, c.stenoRight, y, h, 3, rs->GetSteno().GetStrDisplay(m_nStenoLayout));
    Cell(pDC, c.englishLeft, c.englishRight, y, h, 0, rs->GetEnglish());
    Cell(pDC, c.flagsLeft, c.flagsRight, y, h, 0, rs->GetFlags().GetStrDisplay());
    if (c.countRight > c.countLeft) {
        const int count = rs->GetTranCount();
        // A negative count is shown as "NA", while zero is a real count and prints as 0.
        if (count < 0)
            text = "NA";
        else
            text.Format("%d", count);
        Cell(pDC, c.countLeft, c.countRight, y, h, 0, text);
    }
    // The %x format gives the date in the locale's form, without the time.
    if (c.modifiedRight > c.modifiedLeft) Cell(pDC, c.modifiedLeft, c.modifiedRight, y, h, 0, rs->GetDate().Format("%x"));
    if (c.createdRight > c.createdLeft)
        Cell(pDC, c.createdLeft, c.createdRight, y, h, 0, rs->GetDateCreated().Format("%x"));
    if (c.translatedRight > c.translatedLeft)
        Cell(pDC, c.translatedLeft, c.translatedRight, y, h, 0, rs->GetTranslatedDate().Format("%x"));
}

// ---- header clicks ---------------------------------------------------------------------------------

void CGlossaristView::OnHeaderLButtonDown(int x) {
    // Both edges are left out. Where steno ends and English begins at 331, a click at exactly 331
    // hits neither. An empty rectangle never matches.
    auto inside = [x](const CRect& rc) { return !rc.IsRectEmpty() && x > rc.left && x < rc.right; };
    CDictRecord* rs = GetDictRecord();
    const CString index = rs ? rs->GetCurrentIndex() : CString();
    // Steno, English and count each have one order. A date column goes to newest first, and a
    // further click while that order is current turns it to oldest first.
    if (inside(m_rcHeaderSteno))
        ApplyOrder(ID_ORDER_STENO);
    else if (inside(m_rcHeaderEnglish))
        ApplyOrder(ID_ORDER_ENGLISH);
    else if (inside(m_rcHeaderCount))
        ApplyOrder(ID_ORDER_TRAN_COUNT);
    else if (inside(m_rcHeaderModified))
        ApplyOrder(index == CDictRecord::m_strIndDateDesc ? ID_ORDER_MODIFIED_OLDEST : ID_ORDER_MODIFIED_NEWEST);
    else if (inside(m_rcHeaderCreated))
        ApplyOrder(index == CDictRecord::m_strIndCreationDateDesc ? ID_ORDER_CREATED_OLDEST : ID_ORDER_CREATED_NEWEST);
    else if (inside(m_rcHeaderTranslated))
        ApplyOrder(index == CDictRecord::m_strIndTranDateDesc ? ID_ORDER_TRANSLATED_OLDEST
                                                              : ID_ORDER_TRANSLATED_NEWEST);
}

// ---- the remembered position -------------------------------------------------------------------

BOOL CGlossaristView::WriteEntry(CDictRecord* rs, const std::function<void()>& change) {
    // Edits the current record: the caller positions the recordset, and the callback sets the
    // fields between Edit and Update. FALSE means the change was not stored.
    try {
        rs->Edit();
        change();
        rs->Update();
        return TRUE;
    } catch (const CDaoException&) {
        try {
            // Drops a half-made edit so the recordset does not stay in edit mode. The cancel may
            // throw as well, and has its own handler so that the result is still FALSE.
            if (rs->GetEditMode() != dbEditNone) rs->CancelUpdate();
        } catch (const CDaoException&) {
        }
        return FALSE;
    }
}

// Stores the position by setting the last-selected bit in the selected entry, where the restore
// pass looks for it after a later opening. A failed write is ignored, and the position is then
// simply not remembered.
void CGlossaristView::RememberSelected() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr || !PositionOnSelected()) return;
    CTranFlags flags = rs->GetFlags();
    flags.SetLastSelected(1);
    WriteEntry(rs, [&] { rs->SetFlags(flags); });
}

// Runs the pass at once, without waiting for the posted message.
void CGlossaristView::RestoreRemembered() { AfterOpenPass(FALSE, TRUE); }

void CGlossaristView::UnmarkAll() { AfterOpenPass(TRUE, FALSE); }

void CGlossaristView::ScheduleAfterOpen(int nWork) {
    // The passes read every entry (the flags have no index): they run once the first page is
    // on the screen, so a dictionary opens in one frame whatever its size.
    const bool posted = m_nAfterOpen != 0;
    // Requests made before the message arrives are joined. Asking for a restore and then for an
    // unmark with a count posts one message, and the two flag jobs share one walk.
    m_nAfterOpen |= nWork;
    if (!posted && GetSafeHwnd()) PostMessage(WM_GLOSS_AFTER_OPEN);
    // Without a window there is nothing to post to, so the work is done here and now.
    if (!GetSafeHwnd()) OnAfterOpen(0, 0);
}

LRESULT CGlossaristView::OnAfterOpen(WPARAM, LPARAM) {
    // Cleared before the work starts, so that a request made during the passes finds zero and
    // posts a message of its own.
    const int work = std::exchange(m_nAfterOpen, 0);
    if (work & (kAfterOpenUnmark | kAfterOpenRestore))
        AfterOpenPass((work & kAfterOpenUnmark) != 0, (work & kAfterOpenRestore) != 0);
    // Looked up on arrival, because the dictionary may have been closed after the message was
    // posted.
    if (CDictRecord* rs = GetDictRecord(); rs && (work & kAfterOpenCount)) {
        try {
            rs->GetRecordCount();
        } catch (const CDaoException&) {
        }
    }
    return 0;
}

void CGlossaristView::AfterOpenPass(BOOL bUnmark, BOOL bRestore) {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr || rs->IsEmpty() || (!bUnmark && !bRestore)) return;
    CWaitCursor wait;
    // One walk over the entries with either bit: marked ones lose the mark, and the first
    // remembered one (in the current order) becomes the top row.
    CDaoFilter filter;
    // With both jobs wanted, the filter accepts entries having either bit. The loop therefore
    // tests each bit again before acting on it.
    if (bUnmark) filter = CDaoFilter::BitsSet("Flags", CTranFlags::flagMarked);
    if (bRestore)
        filter = bUnmark ? filter || CDaoFilter::BitsSet("Flags", CTranFlags::flagLastSelected)
                         : CDaoFilter::BitsSet("Flags", CTranFlags::flagLastSelected);
    std::vector<COleVariant> remembered;
    bool unmarked = false;
    CDaoWorkspace* workspace = rs->m_pDatabase ? rs->m_pDatabase->m_pWorkspace : nullptr;
    bool inTransaction = false;
    try {
        // GetSubRecord hands over a new recordset that the caller must delete. The walk uses it,
        // so the shown recordset keeps its position meanwhile.
        std::unique_ptr<CDictRecord> found(rs->GetSubRecord(filter));
        if (workspace && !found->IsEOF()) {
            // One write to the disk for the walk, not one per entry.
            workspace->BeginTrans();
            inTransaction = true;
        }
        // A failed unmark ends the walk. The marked count is then left alone, because entries
        // further on may still carry the mark.
        bool complete = true;
        while (!found->IsEOF()) {
            const CTranFlags flags = found->GetFlags();
            if (bRestore && flags.GetLastSelected()) remembered.push_back(found->GetBookmark());
            if (bUnmark && flags.GetMarked()) {
                if (!found->EditMarked(FALSE)) {
                    complete = false;
                    break;
                }
                unmarked = true;
            }
            found->MoveNext();
        }
        found->Close();
        // The shown recordset's marked count follows.
        if (bUnmark && complete && rs->m_bCounted) rs->m_nMarkedCount = 0;
    } catch (const CDaoException&) {
    }
    // Commits after an exception or an early stop too: marks already removed stay removed, and no
    // transaction is left open in the workspace.
    if (inTransaction) {
        try {
            workspace->CommitTrans();
        } catch (const CDaoException&) {
        }
    }
    // Comes after the commit because it writes to the shown recordset. With no remembered entry it
    // goes to the first one.
    if (bRestore) TakeRemembered(remembered);
    if (unmarked || bRestore) Invalidate();
}

void CGlossaristView::TakeRemembered(const std::vector<COleVariant>& candidates) {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    try {
        COleVariant bookmark;
        // A single candidate needs no sorting, which saves a second query in the ordinary case.
        if (candidates.size() == 1) {
            bookmark = candidates.front();
        } else if (candidates.size() > 1) {
            // Several entries carry the bit: the first in the order of the current index wins.
            std::unique_ptr<CDictRecord> sorted(new CDictRecord(rs->m_pDatabase));
            sorted->m_filter = CDaoFilter::BitsSet("Flags", CTranFlags::flagLastSelected);
            CDaoIndexInfo info;
            // Copies the fields and directions of the current index into the sort, so the first
            // record of the query is the candidate that comes first in the list as shown.
            rs->GetIndexInfo(rs->GetCurrentIndex(), info);
            for (int i = 0; i < info.m_nFields; ++i)
                sorted->m_sort.Add(info.m_pFieldInfos[i].m_strName, info.m_pFieldInfos[i].m_bDescending);
            sorted->Open(dbOpenDynaset, CString("SELECT * FROM ") + CDictRecord::m_strName, 0);
            if (!sorted->IsEOF()) bookmark = sorted->GetBookmark();
            sorted->Close();
        }
        if (bookmark.vt != VT_EMPTY) {
            rs->SetBookmark(bookmark);
            // The bit is used up here, so that the entry is not taken for the remembered one at a
            // later opening.
            CTranFlags flags = rs->GetFlags();
            flags.SetLastSelected(0);
            WriteEntry(rs, [&] { rs->SetFlags(flags); });
            // The position is set again after the write, and once more after the numbering, so the
            // method ends on the chosen entry whatever those calls did to the current record.
            rs->SetBookmark(bookmark);
            m_varTop = bookmark;
            // The entry's number is asked for only if the entries are already counted; until then
            // the top row is 0.
            m_nTopRow = rs->m_bCounted ? static_cast<int>(rs->GetEntryNumber(TRUE)) : 0;
            rs->SetBookmark(bookmark);
        } else {
            rs->MoveFirst();
            m_varTop = rs->GetBookmark();
            m_nTopRow = 0;
        }
    } catch (const CDaoException&) {
    }
    // The remembered entry is both the top row and the selected one, since the offset is 0.
    m_nSel = 0;
    Invalidate();
}

// ---- document hints and the initial update ------------------------------------------------------

void CGlossaristView::OnInitialUpdate() {
    CViewTable::OnInitialUpdate();
    m_nSel = 0;
    TakeRecordset();
    if (IsDictionaryWithEntries()) {
        try {
            m_pSet->MoveFirst();
            m_varTop = m_pSet->GetBookmark();
            m_nTopRow = 0;
        } catch (const CDaoException&) {
        }
        // The first entry is shown at once, and the posted pass moves to the remembered one
        // afterwards.
        ScheduleAfterOpen(kAfterOpenRestore);
    }
    // The hooks are optional, so each is tested before it is called.
    if (GlossaristHooks().pfnResetSearch) GlossaristHooks().pfnResetSearch(*this);
    ResetPrintOptions();
}

void CGlossaristView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    switch (lHint) {
        case GLOSS_HINT_OPENED:
            m_nTopRow = 0;
            ResetPrintOptions();
            // Entry numbers depend on a count, so it is paid for here when that column is on.
            if (IsEntryNumberColumnShown()) CountEntriesWithStatus();
            break;
        case GLOSS_HINT_CLOSED:
            m_nTopRow = 0;
            // The base class must not keep a pointer to a recordset that is gone.
            m_pSet = nullptr;
            break;
        case GLOSS_HINT_REOPENED:
            m_nSel = 0;
            TakeRecordset();
            if (IsDictionaryWithEntries()) {
                try {
                    // Keeps the record on which the reopened recordset stands as the top bookmark
                    // before Top runs.
                    m_varTop = m_pSet->GetBookmark();
                } catch (const CDaoException&) {
                }
            }
            Top();
            Invalidate();
            break;
        case GLOSS_HINT_FRAMEWORK_OPEN:
            ShowOpenedDictionary();
            break;
        case GLOSS_HINT_CLOSING:
            // This hint must come while the dictionary is still open; afterwards GetDictRecord
            // gives null and no position is written.
            RememberSelected();
            ReleasePrintSet();
            break;
        default:
            CViewTable::OnUpdate(pSender, lHint, pHint);
            break;
    }
}

void CGlossaristView::ShowOpenedDictionary() {
    m_nSel = 0;
    TakeRecordset();
    if (m_pSet == nullptr) return;
    if (IsDictionaryWithEntries()) {
        try {
            m_varTop = m_pSet->GetBookmark();
        } catch (const CDaoException&) {
        }
        // Counting is asked for in either case, and unmarking joins it when the option is on.
        // Restoring is not requested here.
        ScheduleAfterOpen(m_bUnmarkAllOnOpen ? kAfterOpenUnmark | kAfterOpenCount : kAfterOpenCount);
    }
    Invalidate();
    PromptFormatUpdate();
}

void CGlossaristView::PromptFormatUpdate() {
    if (GlossaristHooks().pfnPromptFormatUpdate) GlossaristHooks().pfnPromptFormatUpdate(*this);
}

// TRUE comes back only when the user agrees and the update hook itself reports success, so a
// caller can use the new column or order straight after.
BOOL CGlossaristView::OfferFormatUpdate(UINT nMessageID) {
    CString text;
    text.LoadString(nMessageID);
    if (GlossaristHooks().pfnOfferFormatUpdate) {
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
        return GlossaristHooks().pfnOfferFormatUpdate(*this);
    }
    // The update is not there to offer: only the first line, the reason, is told.
    const int cut = text.Find('\n');
    // Text without a newline is shown whole.
    AfxMessageBox(cut < 0 ? text : text.Left(cut), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

// ---- marked entries ----------------------------------------------------------------------------

CDictRecord* CGlossaristView::GetMarkedRecordset() {
    // The caller owns the recordset returned and must delete it. Null means no open dictionary, no
    // entries or a failed query; having no marked entries is a separate case, found by testing the
    // result for its end.
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr || rs->IsEmpty()) return nullptr;
    try {
        return rs->GetSubRecord(CDaoFilter::BitsSet("Flags", CTranFlags::flagMarked));
    } catch (const CDaoException&) {
        return nullptr;
    }
}
