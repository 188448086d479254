#pragma once
// Window classes by name: a class registered here can be placed in a dialog template as a custom
// control (AfxCustomControl). Its window procedure's creation step is the class's factory, which
// makes the window's object; the object then gets every message of the window as any CWnd does.
#include "ui/dialog.h"

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Cursors a class may name.
enum class AfxClassCursor { Arrow, IBeam };

// Makes the object of a new window of the class (what WM_NCCREATE does). The object decides
// whether it goes with its window (it deletes itself in PostNcDestroy) or its creator keeps it.
using AFX_CLASS_FACTORY = CWnd* (*)();

struct AFX_WNDCLASS
{
    UINT style = 0;
    AFX_CLASS_FACTORY pfnCreate = nullptr;
    AfxClassCursor cursor = AfxClassCursor::Arrow;
    // System colour index plus one (COLOR_WINDOW + 1), or 0 for no background.
    int nBackground = 0;
    CString strClassName;
};

// FALSE when the name is empty, has no factory or is registered already.
BOOL AfxRegisterWindowClass(const AFX_WNDCLASS& wc);
// Names compare without case.
BOOL AfxGetWindowClassInfo(LPCTSTR lpszClassName, AFX_WNDCLASS* pInfo);
// A template item names a window class (not a "{...}" control class identifier).
BOOL AfxIsWindowClassName(const CString& strClass);
// The window of a template's custom control; nullptr when the class is unknown or its window
// cannot be made.
QWidget* AfxCreateClassWindow(const CString& strClassName, DWORD dwStyle, CWnd* pParent, int nID);
// Appends a custom control of a registered window class to a template.
CDialogTemplate& AfxCustomControl(CDialogTemplate& tmpl, LPCTSTR lpszClassName, int id, int x, int y, int cx, int cy,
                                  DWORD style);
