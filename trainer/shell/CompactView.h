#pragma once
// The compact view: a small always-on-top panel that stands in for the main frame while the
// student writes, with the lesson and audio buttons, a menu and keys; every command goes to the
// frame (sent, not posted). A segmented progress bar drawn through a memory context, used by the
// audio option pages, lives here too.
#include "afxwin.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/dialog.h"

#include <memory>
#include <vector>

class QMenuBar;
class QIcon;

constexpr UINT IDD_COMPACT_VIEW = 16203;
constexpr UINT IDR_COMPACT_MENU = 321;
constexpr int IDC_COMPACT_SPEED = 1933;

namespace wrenfield {

class CMainFrame;

class CCompactView : public CDialogEx
{
public:
    CCompactView(CMainFrame* pMainFrame, CWnd* pParent = nullptr);
    ~CCompactView() override;

    // The modeless window of template 16203.
    BOOL Create();
    // The frame's title as caption, shown above the other windows.
    void ShowCompact();
    // Writes the window's normal position to "CompactView".
    void SaveCompactPlacement();
    // The buttons and the speed field through their update rules.
    void UpdateControls();
    // The command sent to the frame's window; the frame's routing has run when this returns.
    void SendToFrame(UINT nID);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Closing: the placement saved, the frame shown restored, this window hidden.
    void OnCancel() override;

    CString GetSpeedText() const { return m_strSpeed; }
    QMenuBar* GetMenuBar() const { return m_pMenuBar; }
    CMenu* GetMenu(int nIndex) const;

    std::vector<QIcon> m_buttonImages;
    CButton m_btnOpen;
    CButton m_btnOpenPrev;
    CButton m_btnOpenNext;
    CButton m_btnPlay;
    CButton m_btnSlowDown;
    CButton m_btnRegularSpeed;
    CButton m_btnSpeedUp;
    CString m_strSpeed;
    CStatic m_ctlSpeed;
    CFont m_textFont;
    CMainFrame* m_pMainFrame;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void BuildMenu();

    std::vector<std::unique_ptr<CMenu>> m_menus;
    QMenuBar* m_pMenuBar = nullptr;
};

// A memory context over a target: drawing goes to an off-screen bitmap of the rectangle, copied
// to the target when this is destroyed; a printing target is drawn on directly.
class CMyMemDC : public CDC
{
public:
    CMyMemDC(CDC* pDC, const CRect* pRect = nullptr, BOOL bCopyFirst = FALSE, BOOL bUsePalette = FALSE);
    ~CMyMemDC() override;
    CMyMemDC(const CMyMemDC&) = delete;
    CMyMemDC& operator=(const CMyMemDC&) = delete;

    const CRect& GetRect() const { return m_rect; }
    BOOL IsMemDC() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
    BOOL m_bUsePalette = FALSE;
};

// A progress bar drawn as 3-pixel segments rising from the bottom, green to red.
class CColorProgressCtrl : public CProgressCtrl
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(int nLower, int nUpper);
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    void GetRange(int& nLower, int& nUpper) const
    {
        nLower = m_nLower;
        nUpper = m_nUpper;
    }
    void OnPaint() override;
    // Draws the segments (or the button face) into the context over the client rectangle.
    void DrawSegments(CDC* pDC, const CRect& rcClient);

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};

}  // namespace wrenfield
