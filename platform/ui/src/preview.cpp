// Print preview: pages of a view drawn small through its own OnPrint.
#include "ui/preview.h"
#include "ui/text.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShortcut>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kBarHeight = 34;
constexpr int kGap = 12;  // around and between the pages
// The one open preview. SetPrintView sets it once the window exists, and both OnPreviewClose and
// the destructor clear it if it still points at them.
CPreviewView* g_pActive = nullptr;

CString ResourceText(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPreviewView, CWnd)

CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView()
{
    if (g_pActive == this)
        g_pActive = nullptr;
}

CPreviewView* CPreviewView::GetActive()
{
    return g_pActive;
}

// For an owner giving the preview up at any stage. With a window, destroying it leads to
// PostNcDestroy, which deletes the object; without one that message cannot come, so the object is
// deleted here. The pointer is dead afterwards in both cases.
void CPreviewView::AfxDiscard()
{
    if (GetSafeHwnd())
        DestroyWindow();
    else
        delete this;
}

void CPreviewView::PostNcDestroy()
{
    // The object belongs to its window, so it must be allocated with new and not be touched once
    // DestroyWindow has run.
    delete this;
}

// Prepares the job through the view's own printing calls, then builds and shows the window. A
// FALSE return leaves this object alive, with or without a window, and AfxDiscard handles both.
BOOL CPreviewView::SetPrintView(CView* pPrintView)
{
    if (pPrintView == nullptr || g_pActive != nullptr)
        return FALSE;
    m_pPrintView = pPrintView;
    m_pPreviewInfo = std::make_unique<CPrintInfo>();
    m_pPreviewInfo->m_bPreview = TRUE;
    if (!pPrintView->OnPreparePrinting(m_pPreviewInfo.get()))
        return FALSE;
    // The context comes from the print dialog inside m_pPreviewInfo, which keeps ownership; the
    // preview borrows it for its measurements.
    HDC hdc = m_pPreviewInfo->m_pPD->m_pd.hDC;
    if (hdc == nullptr)
        return FALSE;
    // OnBeginPrinting needs a context that answers with the printer's measurements, but no page is
    // drawn on it, so one pixel is enough. The pages get contexts of their own in RenderPage.
    m_scratch = QImage(1, 1, QImage::Format_RGB32);
    m_pPreviewDC = std::make_unique<CPreviewDC>(CDC::FromHandle(hdc), &m_scratch);
    pPrintView->OnBeginPrinting(m_pPreviewDC.get(), m_pPreviewInfo.get());

    // Any wish other than two pages shows one.
    m_nPages = m_pPreviewInfo->m_nNumPreviewPages == 2 ? 2 : 1;
    // std::clamp needs its lower bound not above the upper one. With a minimum of 1 and a maximum
    // of 0, the inner max makes both bounds 1.
    m_nCurrentPage = std::clamp(m_pPreviewInfo->m_nCurPage, m_pPreviewInfo->GetMinPage(),
                                std::max(m_pPreviewInfo->GetMinPage(), m_pPreviewInfo->GetMaxPage()));

    CString strTitle = AfxGetAppTitle();
    if (CDocument* doc = pPrintView->GetDocument(); doc && !doc->GetTitle().IsEmpty())
        strTitle = doc->GetTitle();
    strTitle += " - Print Preview";
    // The window belongs to the window it is opened over, as a dialog does, so that the window
    // manager keeps it above that one (also above a main window kept on top).
    QWidget* owner = AfxDefaultOwnerWidget();
    if (!Create(nullptr, strTitle, 0, CRect(0, 0, 820, 900), nullptr, 0))
        return FALSE;
    // Set only after Create succeeded, so a failed attempt does not block the next preview.
    g_pActive = this;

    QWidget* w = GetWidget();
    // (The window manager hears of an owner only for a dialog window; this one keeps the
    // buttons of a main window, for a preview the user may maximise.)
    if (owner != nullptr && owner != w)
        w->setParent(owner->window(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                          Qt::WindowCloseButtonHint);
    // A new window the window manager places (so its caption is on the screen), no larger than
    // the screen leaves room for.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // On an available area of 1024 by 768, the 820 by 900 window keeps its width and gets a
        // height of 708. The floors of 320 and 240 keep a tiny screen from giving a useless or
        // negative size.
        w->resize(std::min(w->width(), std::max(320, avail.width() - 40)),
                  std::min(w->height(), std::max(240, avail.height() - 60)));
    }
    w->setAttribute(Qt::WA_Moved, false);
    m_pBar = new QWidget(w);
    auto* row = new QHBoxLayout(m_pBar);
    row->setContentsMargins(6, 4, 6, 4);
    // Makes one button of the bar. The connection has w as its context and so ends with the
    // window. The text is converted during the call, which lets a temporary CString from
    // ResourceText be passed.
    const auto button = [&](const char* text, const char* name, void (CPreviewView::*fn)()) {
        auto* b = new QPushButton(ToQt(text), m_pBar);
        b->setObjectName(QString::fromLatin1(name));
        // Reached with Tab, but a mouse click does not move the focus to it.
        b->setFocusPolicy(Qt::TabFocus);
        QObject::connect(b, &QPushButton::clicked, w, [this, fn] { (this->*fn)(); });
        row->addWidget(b);
        return b;
    };
    m_pPrint = button("&Print...", "PreviewPrint", &CPreviewView::OnPreviewPrint);
    m_pNext = button("&Next Page", "PreviewNext", &CPreviewView::OnNextPage);
    m_pPrev = button("Pre&v Page", "PreviewPrev", &CPreviewView::OnPrevPage);
    // The label names the mode a click leads to, not the present one; UpdateControls keeps it so.
    m_pNumPage = button(m_nPages == 2 ? ResourceText(AFX_IDS_ONEPAGE) : ResourceText(AFX_IDS_TWOPAGE), "PreviewNumPage",
                        &CPreviewView::OnNumPageChange);
    m_pClose = button("&Close", "PreviewClose", &CPreviewView::OnPreviewClose);
    m_pPageText = new QLabel(m_pBar);
    m_pPageText->setObjectName(QStringLiteral("PreviewPageText"));
    row->addStretch(1);
    row->addWidget(m_pPageText);
    m_pBar->setGeometry(0, 0, w->width(), kBarHeight);

    // Esc closes the preview, as its Close button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(escape, &QShortcut::activated, w, [this] { OnPreviewClose(); });

    // The rest of the program waits while the preview is open.
    w->setWindowModality(Qt::ApplicationModal);
    UpdateControls();
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Tells whether a page follows those shown. With an unknown page count it asks the view and may
// lower m_nLastPage, so it is more than a plain query.
BOOL CPreviewView::CanNext()
{
    // The first page not yet visible: with pages 3 and 4 shown, page 5 is tested.
    const UINT next = m_nCurrentPage + m_nPages;
    if (next > m_pPreviewInfo->GetMaxPage() || next > m_nLastPage)
        return FALSE;
    if (m_pPreviewInfo->GetMaxPage() == 0xFFFF) {
        // An unknown page count: the view says whether that page prints.
        const UINT keep = m_pPreviewInfo->m_nCurPage;
        m_pPreviewInfo->m_nCurPage = next;
        m_pPrintView->OnPrepareDC(m_pPreviewDC.get(), m_pPreviewInfo.get());
        const BOOL bGoesOn = m_pPreviewInfo->m_bContinuePrinting;
        m_pPreviewInfo->m_nCurPage = keep;
        m_pPreviewInfo->m_bContinuePrinting = TRUE;
        if (!bGoesOn) {
            // Remembers the end: if page 4 does not print, m_nLastPage becomes 3 and later calls
            // stop at the first test without asking the view.
            m_nLastPage = next - 1;
            return FALSE;
        }
    }
    return TRUE;
}

CString CPreviewView::GetPageText() const
{
    CString desc = m_pPreviewInfo->m_strPageDesc;
    if (desc.IsEmpty())
        desc = ResourceText(AFX_IDS_PREVIEWPAGEDESC);
    // The description holds two formats split by a line break: the first takes one page number,
    // the second two. "Page %u\nPages %u-%u\n" gives "Page %u" and "Pages %u-%u". A view that sets
    // m_strPageDesc must keep these placeholders.
    const int cut = desc.Find('\n');
    const CString one = cut < 0 ? desc : desc.Left(cut);
    CString two = cut < 0 ? CString() : desc.Mid(cut + 1);
    if (const int end = two.Find('\n'); end >= 0)
        two = two.Left(end);
    // The last page really shown: at page 5 of 5 in two-page mode this is 5, not 6, so the
    // single-page text is used.
    const UINT last = std::min<UINT>({m_nCurrentPage + m_nPages - 1, m_pPreviewInfo->GetMaxPage(), m_nLastPage});
    CString text;
    if (m_nPages == 2 && last > m_nCurrentPage && !two.IsEmpty())
        text.Format(two, m_nCurrentPage, last);
    else
        text.Format(one, m_nCurrentPage);
    return text;
}

void CPreviewView::UpdateControls()
{
    if (!m_pBar)
        return;
    // CanNext goes first because it may lower m_nLastPage, which GetPageText reads below.
    m_pNext->setEnabled(CanNext());
    m_pPrev->setEnabled(CanPrev());
    m_pNumPage->setText(ToQt(m_nPages == 2 ? ResourceText(AFX_IDS_ONEPAGE) : ResourceText(AFX_IDS_TWOPAGE)));
    m_pPageText->setText(ToQt(GetPageText()));
    Invalidate();
}

void CPreviewView::OnNextPage()
{
    if (!CanNext())
        return;
    // Moves by one page even when two are shown, so 1-2 is followed by 2-3.
    ++m_nCurrentPage;
    UpdateControls();
}

void CPreviewView::OnPrevPage()
{
    if (!CanPrev())
        return;
    --m_nCurrentPage;
    UpdateControls();
}

void CPreviewView::OnNumPageChange()
{
    // The current page stays as the left one; only the number of pages beside it changes.
    m_nPages = m_nPages == 2 ? 1 : 2;
    UpdateControls();
}

void CPreviewView::OnPreviewClose()
{
    if (m_pPrintView && m_pPreviewDC) {
        CView* view = m_pPrintView;
        // Cleared before the view is told, so that a second close on the way does not end the
        // printing twice.
        m_pPrintView = nullptr;
        view->OnEndPrintPreview(m_pPreviewDC.get(), m_pPreviewInfo.get(), POINT{0, 0}, this);
    }
    if (g_pActive == this)
        g_pActive = nullptr;
    // Must stay last: destroying the window deletes this object through PostNcDestroy.
    DestroyWindow();
}

void CPreviewView::OnPreviewPrint()
{
    // Kept in a local because OnPreviewClose clears m_pPrintView and then destroys this object.
    // Nothing after that call may use a member.
    CView* view = m_pPrintView;
    OnPreviewClose();
    if (view == nullptr)
        return;
    // Printed as the print command does it: the previewed view's own, else its frame's (which
    // may route it to another view of the frame, the active one).
    if (view->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr))
        return;
    if (CFrameWnd* frame = view->GetParentFrame())
        frame->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr);
}

void CPreviewView::OnClose()
{
    OnPreviewClose();
}

// Draws one page by the view's OnPrint on an image of the whole paper, nHeight pixels high. A page
// past the end, or a call after the view was let go, gives blank white paper.
QImage CPreviewView::RenderPage(UINT nPage, int nHeight)
{
    CDC* printer = m_pPreviewDC->GetAttribDC();
    const int paperW = std::max(1, printer->GetDeviceCaps(PHYSICALWIDTH));
    const int paperH = std::max(1, printer->GetDeviceCaps(PHYSICALHEIGHT));
    const int h = std::max(1, nHeight);
    // Width from the paper's proportions, multiplied in 64 bits so that large printer measurements
    // do not overflow: a height of 842 on paper of 5100 by 6600 dots gives 650.
    const int w = std::max(1, static_cast<int>(static_cast<long long>(h) * paperW / paperH));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (m_pPrintView == nullptr || nPage > m_pPreviewInfo->GetMaxPage() || nPage > m_nLastPage)
        return image;
    CPrintInfo& info = *m_pPreviewInfo;
    const UINT keep = info.m_nCurPage;
    info.m_nCurPage = nPage;
    {
        CPreviewDC dc(printer, &image);
        m_pPrintView->OnPrepareDC(&dc, &info);
        if (info.m_bContinuePrinting) {
            // The printable area is turned into logical units only after OnPrepareDC, since that
            // is where the view chooses its mapping.
            info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
            dc.DPtoLP(&info.m_rectDraw);
            m_pPrintView->OnPrint(&dc, &info);
        } else {
            // The view declined this page, so the document ends before it; min keeps an earlier
            // end already found.
            m_nLastPage = std::min(m_nLastPage, nPage - 1);
        }
    }
    info.m_nCurPage = keep;
    info.m_bContinuePrinting = TRUE;
    return image;
}

// Fits one or two sheets below the bar, centred, in the proportions of the paper.
std::vector<CRect> CPreviewView::PageRects() const
{
    CRect client;
    GetClientRect(&client);
    CDC* printer = m_pPreviewDC->GetAttribDC();
    const double aspect = static_cast<double>(std::max(1, printer->GetDeviceCaps(PHYSICALWIDTH))) /
                          std::max(1, printer->GetDeviceCaps(PHYSICALHEIGHT));
    const int n = static_cast<int>(m_nPages);
    const int areaW = std::max(1, client.Width() - kGap * (n + 1));
    const int areaH = std::max(1, client.Height() - kBarHeight - 2 * kGap);
    int h = areaH;
    int w = static_cast<int>(h * aspect);
    // Height decides first, width corrects. For a client area of 820 by 900 and 5100 by 6600
    // paper, one page is 650 by 842 at x 85. Two such pages need 1300 of the 784 available, so
    // each becomes 392 by 507, at x 12 and x 416.
    if (w * n > areaW) {
        w = areaW / n;
        h = static_cast<int>(w / aspect);
    }
    const int total = w * n + kGap * (n - 1);
    int x = (client.Width() - total) / 2;
    const int y = kBarHeight + kGap + (areaH - h) / 2;
    std::vector<CRect> rects;
    for (int i = 0; i < n; ++i, x += w + kGap)
        rects.emplace_back(x, y, x + w, y + h);
    return rects;
}

void CPreviewView::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (p == nullptr || !m_pPreviewDC)
        return;
    p->fillRect(QRect(0, 0, GetWidget()->width(), GetWidget()->height()), QColor(128, 128, 128));
    const std::vector<CRect> rects = PageRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const CRect& r = rects[i];
        const UINT page = m_nCurrentPage + static_cast<UINT>(i);
        // In two-page mode the right half stays empty after the last page.
        if (page > m_pPreviewInfo->GetMaxPage() || page > m_nLastPage)
            continue;
        // Pages are not cached: each repaint runs the view's OnPrint again.
        const QImage image = RenderPage(page, r.Height());
        // A shadow, the paper and its edge.
        p->fillRect(QRect(r.left + 4, r.top + 4, r.Width(), r.Height()), QColor(64, 64, 64));
        p->drawImage(QPoint(r.left, r.top), image);
        p->setPen(Qt::black);
        p->setBrush(Qt::NoBrush);
        // The edge follows the image, not r, because rounding may make the image a pixel narrower.
        // drawRect reaches one pixel beyond the given size, hence the -1.
        p->drawRect(QRect(r.left, r.top, image.width() - 1, image.height() - 1));
    }
}

void CPreviewView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A size may arrive before SetPrintView has made the bar.
    if (m_pBar)
        m_pBar->setGeometry(0, 0, cx, kBarHeight);
    Invalidate();
}
