/*
 * Keeps one process-wide table of window classes, keyed by name without regard to case, and builds
 * child controls from it. A class has to be registered before AfxCreateClassWindow can find it.
 * That call copies the entry out, runs its create function, then sets cursor, background and focus
 * policy on the resulting widget. AfxCustomControl only stores a class name in a dialog template
 * item.
 */
#include "ui/wndclass.h"
#include "ui/syscolor.h"

#include <QPalette>
#include <QWidget>

#include <map>
#include <mutex>

namespace {

struct NoCase
{
    bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
};

std::mutex g_classesLock;

// Callers hold g_classesLock for as long as they use the reference or an iterator into the map.
std::map<CString, AFX_WNDCLASS, NoCase>& Classes()
{
    static std::map<CString, AFX_WNDCLASS, NoCase> classes;
    return classes;
}

}  // namespace

BOOL AfxRegisterWindowClass(const AFX_WNDCLASS& wc)
{
    if (wc.strClassName.IsEmpty() || wc.pfnCreate == nullptr || !AfxIsWindowClassName(wc.strClassName))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_classesLock);
    // emplace leaves an existing entry alone: after "Grid", registering "GRID" returns FALSE and
    // the first stays.
    return Classes().emplace(wc.strClassName, wc).second ? TRUE : FALSE;
}

BOOL AfxGetWindowClassInfo(LPCTSTR lpszClassName, AFX_WNDCLASS* pInfo)
{
    std::lock_guard<std::mutex> lock(g_classesLock);
    const auto it = Classes().find(CString(lpszClassName ? lpszClassName : ""));
    if (it == Classes().end())
        return FALSE;
    if (pInfo)
        *pInfo = it->second;
    return TRUE;
}

BOOL AfxIsWindowClassName(const CString& strClass)
{
    return !strClass.IsEmpty() && strClass[0] != '{';
}

QWidget* AfxCreateClassWindow(const CString& strClassName, DWORD dwStyle, CWnd* pParent, int nID)
{
    AFX_WNDCLASS wc;
    if (!AfxGetWindowClassInfo(strClassName, &wc))
        return nullptr;
    // The lock is released by now, so a create function may itself look up or register classes
    // without deadlock.
    CWnd* pWnd = wc.pfnCreate();
    if (pWnd == nullptr)
        return nullptr;
    if (!pWnd->Create(strClassName, "", dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParent, static_cast<UINT>(nID)))
    {
        delete pWnd;
        return nullptr;
    }
    QWidget* w = pWnd->GetWidget();
    pWnd->SetDlgCtrlID(nID);
    w->setProperty("afxStyle", static_cast<uint>(dwStyle));
    if (wc.cursor == AfxClassCursor::IBeam)
        w->setCursor(Qt::IBeamCursor);
    if (wc.nBackground > 0)
    {
        // nBackground is a system colour index plus one, which leaves 0 for no background: 6 asks
        // for colour 5.
        const COLORREF c = GetSysColor(wc.nBackground - 1);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    if (dwStyle & WS_TABSTOP)
        w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

CDialogTemplate& AfxCustomControl(CDialogTemplate& tmpl, LPCTSTR lpszClassName, int id, int x, int y, int cx, int cy,
                                  DWORD style)
{
    tmpl.Control(AfxControlKind::Static, "", id, x, y, cx, cy, style);
    tmpl.m_items.back().strClassID = lpszClassName ? lpszClassName : "";
    return tmpl;
}
