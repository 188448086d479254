// The top-level windows of the desktop, as the check for a transcript shown by another window
// walks them. The program's own windows are the default source; tests install their own.
#pragma once

#include "afx.h"

#include <vector>

struct CDesktopWindow
{
    CString strCaption;
    BOOL bDisabled = FALSE;
};

class IDesktopWindowSource
{
public:
    virtual ~IDesktopWindowSource() = default;
    // Every top-level window, front to back.
    virtual std::vector<CDesktopWindow> TopLevelWindows() = 0;
};

// The installed source; the program's own top-level windows until one is installed.
IDesktopWindowSource* TessGetDesktopWindowSource();
// Null puts the program's own windows back. The caller keeps ownership.
void TessSetDesktopWindowSource(IDesktopWindowSource* pSource);

// Installs a source for the life of the object and puts the previous one back afterwards.
class CDesktopWindowScope
{
public:
    explicit CDesktopWindowScope(IDesktopWindowSource* pSource) : m_prev(TessGetDesktopWindowSource())
    {
        TessSetDesktopWindowSource(pSource);
    }
    ~CDesktopWindowScope() { TessSetDesktopWindowSource(m_prev); }
    CDesktopWindowScope(const CDesktopWindowScope&) = delete;
    CDesktopWindowScope& operator=(const CDesktopWindowScope&) = delete;

private:
    IDesktopWindowSource* m_prev;
};
