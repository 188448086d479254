/*
 * Converts a window placement to a fixed little-endian record and back, and keeps window positions
 * and rectangles in the application profile. The two byte functions share one field order, so a
 * change to one must be mirrored in the other. The profile functions store the screen coordinates
 * that GetWindowRect reports and do nothing for a null window or one without a handle. On
 * restoring, a position that does not fit the virtual screen is refused, while a whole rectangle
 * is clamped to it.
 */
#include "ui/placement.h"

#include "afx/profile.h"

namespace {

void Put(BYTE* p, DWORD v)
{
    // Lowest byte first, whatever the byte order of the machine: 0x12345678 is stored as 78 56 34
    // 12.
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD Get(const BYTE* p)
{
    // Each byte is widened to DWORD before its shift; a plain BYTE would become a signed int, and
    // 0x80 or more shifted by 24 would reach the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

void AfxPlacementToBytes(const WINDOWPLACEMENT& wp, BYTE out[WINDOWPLACEMENT_STORED_SIZE])
{
    // Coordinates may be negative; the cast keeps their bits, so -1 is stored as FFFFFFFF and the
    // cast back to LONG gives -1 again.
    const DWORD fields[11] = {wp.length,
                              wp.flags,
                              wp.showCmd,
                              static_cast<DWORD>(wp.ptMinPosition.x),
                              static_cast<DWORD>(wp.ptMinPosition.y),
                              static_cast<DWORD>(wp.ptMaxPosition.x),
                              static_cast<DWORD>(wp.ptMaxPosition.y),
                              static_cast<DWORD>(wp.rcNormalPosition.left),
                              static_cast<DWORD>(wp.rcNormalPosition.top),
                              static_cast<DWORD>(wp.rcNormalPosition.right),
                              static_cast<DWORD>(wp.rcNormalPosition.bottom)};
    for (int i = 0; i < 11; ++i)
        Put(out + 4 * i, fields[i]);
}

BOOL AfxPlacementFromBytes(const BYTE* pData, UINT nSize, WINDOWPLACEMENT& wp)
{
    // The exact size is required because the reads below reach offset 40 plus 4 bytes. On refusal
    // wp keeps its old contents.
    if (pData == nullptr || nSize != WINDOWPLACEMENT_STORED_SIZE)
        return FALSE;
    WINDOWPLACEMENT r;
    r.length = Get(pData);
    r.flags = Get(pData + 4);
    r.showCmd = Get(pData + 8);
    r.ptMinPosition = POINT{static_cast<LONG>(Get(pData + 12)), static_cast<LONG>(Get(pData + 16))};
    r.ptMaxPosition = POINT{static_cast<LONG>(Get(pData + 20)), static_cast<LONG>(Get(pData + 24))};
    r.rcNormalPosition = RECT{static_cast<LONG>(Get(pData + 28)), static_cast<LONG>(Get(pData + 32)),
                              static_cast<LONG>(Get(pData + 36)), static_cast<LONG>(Get(pData + 40))};
    wp = r;
    return TRUE;
}

BOOL AfxRestoreWindowPosition(CWnd* pWnd, LPCTSTR lpszSection, LPCTSTR lpszKeyX, LPCTSTR lpszKeyY)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    CAppProfile* profile = AfxGetAppProfile();
    // -1 stands for a missing key, so any negative value counts as nothing stored.
    const int x = static_cast<int>(profile->GetProfileInt(lpszSection, lpszKeyX, -1));
    const int y = static_cast<int>(profile->GetProfileInt(lpszSection, lpszKeyY, -1));
    if (x < 0 || y < 0)
        return FALSE;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    // Only the corner is stored, so the fit is tested with the window's present size.
    const CRect placed(x, y, x + rc.Width(), y + rc.Height());
    if (!AfxFitsVirtualScreen(placed))
        return FALSE;
    pWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL AfxSaveWindowPosition(CWnd* pWnd, LPCTSTR lpszSection, LPCTSTR lpszKeyX, LPCTSTR lpszKeyY)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    // Stops at the first failed write; the second key then keeps what it held.
    return profile->WriteProfileInt(lpszSection, lpszKeyX, rc.left) &&
           profile->WriteProfileInt(lpszSection, lpszKeyY, rc.top);
}

void AfxRestoreWindowRect(CWnd* pWnd, LPCTSTR lpszSection)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    // The present edges are the defaults, so a missing key leaves that edge where it is.
    const CRect stored(static_cast<int>(profile->GetProfileInt(lpszSection, "Left", rc.left)),
                       static_cast<int>(profile->GetProfileInt(lpszSection, "Top", rc.top)),
                       static_cast<int>(profile->GetProfileInt(lpszSection, "Right", rc.right)),
                       static_cast<int>(profile->GetProfileInt(lpszSection, "Bottom", rc.bottom)));
    // An empty or inverted rectangle, such as Left 500 with Right 300, leaves the window alone.
    if (stored.Width() <= 0 || stored.Height() <= 0)
        return;
    const CRect inside = AfxClampToVirtualScreen(stored);
    pWnd->MoveWindow(inside.left, inside.top, inside.Width(), inside.Height());
}

BOOL AfxSaveWindowRect(CWnd* pWnd, LPCTSTR lpszSection)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    return profile->WriteProfileInt(lpszSection, "Left", rc.left) && profile->WriteProfileInt(lpszSection, "Top", rc.top) &&
           profile->WriteProfileInt(lpszSection, "Right", rc.right) &&
           profile->WriteProfileInt(lpszSection, "Bottom", rc.bottom);
}
