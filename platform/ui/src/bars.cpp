#include "ui/bars.h"
#include "ui/frame.h"
#include "ui/dc.h"
#include "ui/text.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

std::mutex g_toolBarMutex;
std::map<UINT, CToolBarResource>& ToolBars()
{
    static std::map<UINT, CToolBarResource> bars;
    return bars;
}

// Enables or blanks an indicator pane.
class CPaneCmdUI : public CCmdUI
{
public:
    CPaneCmdUI(QLabel* label, const CString& text) : m_label(label), m_text(text) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_label->setText(bOn ? ToQt(m_text) : QString());
    }
    void SetText(LPCTSTR lpszText) override
    {
        m_text = lpszText ? lpszText : "";
        m_label->setText(ToQt(m_text));
    }

private:
    QLabel* m_label;
    CString m_text;
};

// The status prompt ("prompt\ntip") of a command's string resource.
void SplitPrompt(UINT nID, CString& prompt, CString& tip)
{
    CString text;
    prompt.Empty();
    tip.Empty();
    if (!text.LoadString(nID))
        return;
    const int cut = text.Find('\n');
    prompt = cut < 0 ? text : text.Left(cut);
    tip = cut < 0 ? CString() : text.Mid(cut + 1);
}

CFrameWnd* FrameOf(CWnd* pWnd)
{
    for (CWnd* p = pWnd; p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

CString IdleMessage()
{
    CString text;
    if (!text.LoadString(AFX_IDS_IDLEMESSAGE))
        text = "Ready";
    return text;
}

// Fly-by help: the message pane shows the prompt of the button under the mouse and the idle
// message once the mouse leaves the bar.
class CFlyByFilter : public QObject
{
public:
    explicit CFlyByFilter(CFrameWnd* pFrame, QObject* parent) : QObject(parent), m_pFrame(pFrame) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Leave && CWnd::FromHandle(m_hFrame) != nullptr)
            m_pFrame->SetMessageText(IdleMessage());
        return false;
    }
    CFrameWnd* m_pFrame;
    HWND m_hFrame = nullptr;
};

}  // namespace

void AfxRegisterToolBar(UINT nIDResource, const CToolBarResource& resource)
{
    std::lock_guard<std::mutex> lock(g_toolBarMutex);
    ToolBars()[nIDResource] = resource;
}

// ---- CControlBar -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    const DWORD oldAlign = m_dwBarStyle & CBRS_ALIGN_ANY;
    m_dwBarStyle = dwStyle;
    const DWORD align = dwStyle & CBRS_ALIGN_ANY;
    auto* tb = qobject_cast<QToolBar*>(GetWidget());
    if (tb == nullptr || align == oldAlign || align == 0)
        return;
    auto* mw = qobject_cast<QMainWindow*>(tb->parentWidget());
    if (mw == nullptr)
        return;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (align & CBRS_ALIGN_TOP)
        area = Qt::TopToolBarArea;
    else if (align & CBRS_ALIGN_LEFT)
        area = Qt::LeftToolBarArea;
    else if (align & CBRS_ALIGN_BOTTOM)
        area = Qt::BottomToolBarArea;
    else if (align & CBRS_ALIGN_RIGHT)
        area = Qt::RightToolBarArea;
    if (mw->toolBarArea(tb) == area)
        return;
    const bool visible = tb->isVisibleTo(mw);
    mw->removeToolBar(tb);
    mw->addToolBar(area, tb);
    tb->setVisible(visible);
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    auto* tb = qobject_cast<QToolBar*>(GetWidget());
    if (tb == nullptr)
        return;
    Qt::ToolBarAreas areas;
    if (dwDockStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    tb->setAllowedAreas(areas);
    tb->setMovable(areas != Qt::ToolBarAreas());
}

// ---- CToolBar ----------------------------------------------------------------------------------

namespace {

// An item of a tool bar painted by the program.
class CDrawnItem : public QWidget
{
public:
    CDrawnItem(CToolBar::ItemPainter painter, QWidget* parent) : QWidget(parent), m_painter(std::move(painter)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_painter)
            return;
        QPainter p(this);
        CDC dc(&p);
        m_painter(&dc, CRect(0, 0, width(), height()));
    }

private:
    CToolBar::ItemPainter m_painter;
};

// Runs the bar's own paint, then the program's painter on top of it; the bar's items are child
// widgets and paint after both.
class CBarPainterFilter : public QObject
{
public:
    CBarPainterFilter(CToolBar::ItemPainter painter, QObject* parent) : QObject(parent), m_painter(std::move(painter))
    {
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* bar = qobject_cast<QWidget*>(watched);
        if (e->type() != QEvent::Paint || bar == nullptr || m_bInPaint)
            return false;
        m_bInPaint = true;
        static_cast<QObject*>(bar)->event(e);  // QObject::event is public
        {
            QPainter p(bar);
            CDC dc(&p);
            m_painter(&dc, CRect(0, 0, bar->width(), bar->height()));
        }
        m_bInPaint = false;
        return true;
    }

private:
    CToolBar::ItemPainter m_painter;
    bool m_bInPaint = false;
};

}  // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar()
{
    if (CFrameWnd* f = FrameOf(GetParent()))
        f->AfxRemoveControlBar(this);
}

QToolBar* CToolBar::GetToolBar() const
{
    return qobject_cast<QToolBar*>(GetWidget());
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, const RECT&, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* mw = frame ? frame->GetMainWindow() : nullptr;
    if (mw == nullptr || m_hWnd != nullptr)
        return FALSE;
    auto* tb = new QToolBar(mw);
    tb->setObjectName(QStringLiteral("afxToolBar%1").arg(nID));
    tb->setFloatable(false);
    tb->setMovable(false);
    m_bOwnsWidget = FALSE;  // the main window owns it
    AttachWidget(tb);
    m_dwStyle = dwStyle;
    m_dwBarStyle = dwStyle & 0xFFFF'F000u ? dwStyle : dwStyle | CBRS_ALIGN_TOP;
    SetDlgCtrlID(static_cast<int>(nID));
    mw->addToolBar(Qt::TopToolBarArea, tb);
    tb->setVisible((dwStyle & WS_VISIBLE) != 0);
    auto* flyBy = new CFlyByFilter(frame, tb);
    flyBy->m_hFrame = frame->GetSafeHwnd();
    tb->installEventFilter(flyBy);
    frame->AfxAddControlBar(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr)
        return FALSE;
    CToolBarResource res;
    {
        std::lock_guard<std::mutex> lock(g_toolBarMutex);
        auto it = ToolBars().find(nIDResource);
        if (it == ToolBars().end())
            return FALSE;
        res = it->second;
    }
    tb->clear();
    tb->setIconSize(QSize(res.sizeButton.cx, res.sizeButton.cy));
    CFrameWnd* frame = FrameOf(GetParent());
    const HWND hFrame = frame ? frame->GetSafeHwnd() : nullptr;
    int image = 0;
    for (UINT id : res.commands) {
        if (id == ID_SEPARATOR) {
            tb->addSeparator();
            continue;
        }
        CString prompt, tip;
        SplitPrompt(id, prompt, tip);
        QIcon icon;
        const int x = image * res.sizeButton.cx;
        if (!res.images.isNull() && x + res.sizeButton.cx <= res.images.width())
            icon = QIcon(QPixmap::fromImage(res.images.copy(x, 0, res.sizeButton.cx, res.sizeButton.cy)));
        ++image;
        QAction* a = tb->addAction(icon, ToQt(tip.IsEmpty() ? prompt : tip));
        a->setProperty("afxID", static_cast<uint>(id));
        a->setToolTip(ToQt(tip));
        // Posted, as the menus' commands: the button is done with the click when it runs.
        QObject::connect(a, &QAction::triggered, tb, [hFrame, id]() { ::PostMessage(hFrame, WM_COMMAND, id, 0); });
        if (!prompt.IsEmpty())
            QObject::connect(a, &QAction::hovered, tb, [hFrame, prompt]() {
                if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(hFrame)))
                    f->SetMessageText(prompt);
            });
    }
    return TRUE;
}

int CToolBar::GetCount() const
{
    QToolBar* tb = GetToolBar();
    return tb ? static_cast<int>(tb->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr || nIndex < 0 || nIndex >= tb->actions().size())
        return ID_SEPARATOR;
    const QVariant id = tb->actions().at(nIndex)->property("afxID");
    return id.isValid() ? id.toUInt() : ID_SEPARATOR;
}

CString CToolBar::GetButtonTip(int nIndex) const
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr || nIndex < 0 || nIndex >= tb->actions().size())
        return CString();
    return FromQt(tb->actions().at(nIndex)->toolTip());
}

BOOL CToolBar::IsButtonEnabled(UINT nID) const
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr)
        return FALSE;
    for (QAction* a : tb->actions())
        if (a->property("afxID").isValid() && a->property("afxID").toUInt() == nID)
            return a->isEnabled();
    return FALSE;
}

BOOL CToolBar::PressButton(UINT nID)
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr)
        return FALSE;
    for (QAction* a : tb->actions())
        if (a->property("afxID").isValid() && a->property("afxID").toUInt() == nID) {
            if (!a->isEnabled())
                return FALSE;
            a->trigger();
            return TRUE;
        }
    return FALSE;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    AfxUpdateActionCommands(GetToolBar(), pTarget, bDisableIfNoHndler);
}

// ---- CStatusBar --------------------------------------------------------------------------------

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar()
{
    if (CFrameWnd* f = FrameOf(GetParent()))
        f->AfxRemoveControlBar(this);
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* mw = frame ? frame->GetMainWindow() : nullptr;
    if (mw == nullptr || m_hWnd != nullptr)
        return FALSE;
    QStatusBar* bar = mw->statusBar();
    m_bOwnsWidget = FALSE;
    AttachWidget(bar);
    m_dwStyle = dwStyle;
    m_dwBarStyle = dwStyle;
    SetDlgCtrlID(static_cast<int>(nID));
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    bar->showMessage(ToQt(IdleMessage()));
    frame->AfxAddControlBar(this);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = qobject_cast<QStatusBar*>(GetWidget());
    if (bar == nullptr || (lpIDArray == nullptr && nIDCount > 0))
        return FALSE;
    for (QLabel* l : m_labels)
        if (l) {
            bar->removeWidget(l);
            l->deleteLater();
        }
    m_ids.assign(lpIDArray, lpIDArray + std::max(0, nIDCount));
    m_texts.clear();
    m_labels.clear();
    BOOL ok = TRUE;
    for (UINT id : m_ids) {
        if (id == ID_SEPARATOR) {
            m_texts.emplace_back();
            m_labels.push_back(nullptr);
            continue;
        }
        CString text;
        if (!text.LoadString(id))
            ok = FALSE;
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("afxPane%1").arg(id));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // The pane is as wide as its text, shown or not.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQt(text)) + 8);
        bar->addPermanentWidget(label);
        m_texts.push_back(text);
        m_labels.push_back(label);
    }
    return ok;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_ids[static_cast<size_t>(nIndex)] : ID_SEPARATOR;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    if (QLabel* l = m_labels[static_cast<size_t>(nIndex)])
        return FromQt(l->text());
    auto* bar = qobject_cast<QStatusBar*>(GetWidget());
    return bar ? FromQt(bar->currentMessage()) : CString();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    if (pTarget == nullptr)
        return;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        QLabel* label = m_labels[i];
        if (label == nullptr)
            continue;
        CPaneCmdUI ui(label, m_texts[i]);
        ui.m_nID = m_ids[i];
        ui.m_nIndex = static_cast<UINT>(i);
        // A pane without a handler stays as it is.
        ui.DoUpdate(pTarget, FALSE);
    }
}

int CToolBar::CommandToIndex(UINT nID) const
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr)
        return -1;
    const QList<QAction*> actions = tb->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->property("afxID").isValid() && actions.at(i)->property("afxID").toUInt() == nID)
            return i;
    return -1;
}

BOOL CToolBar::SetItemPainter(UINT nID, int nWidth, ItemPainter painter)
{
    QToolBar* tb = GetToolBar();
    const int index = CommandToIndex(nID);
    if (tb == nullptr || index < 0)
        return FALSE;
    QAction* old = tb->actions().at(index);
    const QString tip = old->toolTip();
    auto* item = new CDrawnItem(std::move(painter), tb);
    item->setFixedSize(std::max(1, nWidth), std::max(tb->iconSize().height() + 6, 1));
    item->setToolTip(tip);
    QAction* a = tb->insertWidget(old, item);
    a->setProperty("afxID", static_cast<uint>(nID));
    a->setProperty("afxDrawn", true);
    a->setToolTip(tip);
    tb->removeAction(old);
    old->deleteLater();
    return TRUE;
}

void CToolBar::InvalidateItem(UINT nID)
{
    QToolBar* tb = GetToolBar();
    const int index = CommandToIndex(nID);
    if (tb == nullptr || index < 0)
        return;
    if (QWidget* w = tb->widgetForAction(tb->actions().at(index)))
        w->update();
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = CRect(0, 0, 0, 0);
    QToolBar* tb = GetToolBar();
    if (tb == nullptr || nIndex < 0 || nIndex >= tb->actions().size())
        return;
    const QRect r = tb->actionGeometry(tb->actions().at(nIndex));
    *lpRect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void CToolBar::SetBarPainter(ItemPainter painter)
{
    QToolBar* tb = GetToolBar();
    if (tb == nullptr)
        return;
    delete m_pBarPainter.data();
    if (painter) {
        m_pBarPainter = new CBarPainterFilter(std::move(painter), tb);
        tb->installEventFilter(m_pBarPainter);
    }
    tb->update();
}

void CToolBar::GetBarClientRect(LPRECT lpRect) const
{
    *lpRect = CRect(0, 0, 0, 0);
    if (QToolBar* tb = GetToolBar())
        *lpRect = CRect(0, 0, tb->width(), tb->height());
}
