#pragma once
// Dialogs: templates registered by resource id and built in code, modal and modeless
// dialogs, data exchange with range checks and the framework's messages.
#include "ui/controls.h"
#include "ui/wnd.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QDialog;

// Stored properties of a hosted control: names and their values as text.
using AFX_CONTROL_PROPERTIES = std::vector<std::pair<CString, CString>>;

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

// One control of a dialog template; positions and sizes in dialog units.
struct CDialogItem
{
    AfxControlKind kind;
    int nID;
    CString text;
    CRect rc;
    DWORD dwStyle;
    // A control hosted by class identifier (kind unused), made by its factory with these
    // stored properties when the dialog is created.
    CString strClassID;
    AFX_CONTROL_PROPERTIES properties;
};

// A dialog layout: caption, size in dialog units, style, font, and its controls in tab order.
// Dialog units come from the font: a horizontal unit is a quarter of its average character
// width, a vertical unit an eighth of its height. The style decides whether the user may resize
// the dialog (WS_THICKFRAME).
class CDialogTemplate
{
public:
    static constexpr DWORD kDefaultStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

    CDialogTemplate() = default;
    CDialogTemplate(LPCTSTR lpszCaption, int cx, int cy) : m_strCaption(lpszCaption), m_size(cx, cy) {}

    CDialogTemplate& Font(LPCTSTR lpszFaceName, int nPointSize);
    CDialogTemplate& Style(DWORD dwStyle);

    CDialogTemplate& PushButton(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& DefPushButton(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& CheckBox(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& RadioButton(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& GroupBox(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& LText(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& Edit(int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& ListBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& ComboBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& ListCtrl(int id, int x, int y, int cx, int cy, DWORD style = 0);
    CDialogTemplate& Control(AfxControlKind kind, LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style);
    // A control of class lpszClassID ("{...}"); a dialog whose control cannot be made is not created.
    CDialogTemplate& OleControl(LPCTSTR lpszClassID, int id, int x, int y, int cx, int cy, DWORD style = WS_TABSTOP,
                                AFX_CONTROL_PROPERTIES properties = {});

    CString m_strCaption;
    CSize m_size;
    DWORD m_dwStyle = kDefaultStyle;
    CString m_strFaceName = "MS Sans Serif";
    int m_nPointSize = 8;
    std::vector<CDialogItem> m_items;
};

// Templates by resource id (libraries register theirs when they load).
void AfxRegisterDialogTemplate(UINT nIDTemplate, const CDialogTemplate& tmpl);
const CDialogTemplate* AfxFindDialogTemplate(UINT nIDTemplate);
// Registers a template from a static initialiser.
struct CDialogTemplateRegistration
{
    CDialogTemplateRegistration(UINT nIDTemplate, const CDialogTemplate& tmpl) { AfxRegisterDialogTemplate(nIDTemplate, tmpl); }
};

// Dialog units to pixels for the base units of a dialog font (AfxDialogBaseUnits).
CRect AfxDialogUnitsToPixels(const RECT& rc, CSize sizeBaseUnits);

class CDialog;

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control of nID (throws CNotSupportedException when the dialog has none).
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC);
    // Puts the focus on the last control and throws CUserException.
    [[noreturn]] void Fail();
};

// Text exchange: CString, int, UINT, long, DWORD, double, float.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked button of the group that starts at nIDC (-1 none).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Range checks after the matching DDX_Text (they act only when saving).
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

// The dialog's Qt window: it routes close and Escape through the dialog.
class CAfxDialogWidget;

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal: builds the window, runs OnInitDialog and the event loop until EndDialog.
    virtual INT_PTR DoModal();
    // Modeless.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // From a template held by the caller (kept alive while the dialog's window lives).
    BOOL InitModalIndirect(const CDialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const CDialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnClose() override;
    BOOL DestroyWindow() override;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl();
    void SetDefID(UINT nID);
    // Dialog units of this dialog's font to pixels.
    void MapDialogRect(LPRECT lpRect) const;
    // The base units of the dialog's font (pixels): average character width and height.
    CSize GetDialogBaseUnits() const { return m_sizeBaseUnits; }

    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL IsModal() const { return m_bModal; }
    // The innermost modal dialog running now (for code that drives a dialog it did not open).
    static CDialog* GetRunningModal();

    UINT m_nIDHelp = 0;

protected:
    BOOL CreateDialogWindow(CWnd* pParentWnd);
    UINT m_nIDTemplate = 0;
    const CDialogTemplate* m_pTemplate = nullptr;  // in place of m_nIDTemplate when set
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bModal = FALSE;
    int m_nResult = IDCANCEL;
    CSize m_sizeBaseUnits{6, 13};
};

// The extended dialog class: a dialog with the same behaviour here.
class CDialogEx : public CDialog
{
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
};
