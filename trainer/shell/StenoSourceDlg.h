#pragma once
// The Steno Source dialog (285): the realtime writer type and its serial port, written to
// "Writer"/"Type" and "Writer"/"Port" on OK.
#include "afxwin.h"
#include "catalogue/StenoStreamManager.h"
#include "serial/PortsComboBox.h"
#include "ui/dialog.h"

constexpr UINT IDD_STENO_SOURCE = 285;
constexpr int IDC_STENO_SOURCE_WRITER = 1052;
constexpr int IDC_STENO_SOURCE_PORT = 1053;
constexpr int IDC_STENO_SOURCE_CONFIGURE = 1323;
constexpr int IDC_STENO_SOURCE_GRAND_JEAN = 1397;

namespace wrenfield {

class CStenoSourceDlg : public CDialog
{
public:
    explicit CStenoSourceDlg(CWnd* pParent = nullptr);

    // Enables the port list and the Configure button for the writer type chosen.
    void UpdateSourceControls();
    void OnConfigure();

    CStenoStreamManager m_streamManager;
    CComboBox m_ctlWriter;
    CPortsComboBox m_ctlPort;
    CString m_strWriterName;
    CFont m_boldFont;
    short m_nLayout = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

}  // namespace wrenfield
