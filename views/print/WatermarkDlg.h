// "Watermark Settings": whether to print the user watermark, its text, size, shade and
// orientation, shown on a schematic page while the user types.
#pragma once

#include "afxwin.h"
#include "print/SchematicPagePreviewWnd.h"
#include "ui/controls.h"
#include "ui/dialog.h"

constexpr UINT IDD_TESS_WATERMARK = 996;
constexpr int IDC_TESS_WM_TEXT = 13788;
constexpr int IDC_TESS_WM_PRINT = 13789;
constexpr int IDC_TESS_WM_SIZE = 13790;
constexpr int IDC_TESS_WM_ORIENTATION = 13791;
constexpr int IDC_TESS_WM_SHADE = 13792;
constexpr int IDC_TESS_WM_PREVIEW = 13793;

class CWatermarkDlg : public CDialog
{
public:
    explicit CWatermarkDlg(CWnd* pParent = nullptr);

    int m_bPrintWatermark = 0;
    CString m_strText;
    int m_nSize = 2;
    int m_nShade = 2;
    int m_nOrientation = 3;
    CFont m_font;
    CSchematicPagePreviewWnd m_wndPreview;
    CEdit m_edtText;
    CComboBox m_cbSize;
    CComboBox m_cbOrientation;
    CComboBox m_cbShade;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Any change of the text or a list: the schematic page shows the values at once.
    void OnChangeSettings();
    void UpdatePreview();
    DECLARE_MESSAGE_MAP()

private:
    // Notifications of the first exchange come before every control holds its value.
    bool m_bInitDone = false;
};
