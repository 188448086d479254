// Built apart from the library's own tests: this program uses no symbol of the control library,
// only the window layer, as a dialog of another library that names the control by its class
// identifier does.
#include "afxwin.h"
#include "ui/occ.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_PLAIN_HOST = 61101;
constexpr int IDC_OUTLINE = 1119;

const CDialogTemplateRegistration g_host(IDD_PLAIN_HOST,
                                         CDialogTemplate("Plain host", 200, 80)
                                             .OleControl("{1E6DC143-416D-11D0-A786-000000000000}", IDC_OUTLINE, 5, 5,
                                                         150, 40, WS_TABSTOP, {{"MaxStrokes", "4"}})
                                             .DefPushButton("OK", IDOK, 145, 60, 50, 14));

class CPlainHost : public CDialog
{
public:
    CPlainHost() : CDialog(IDD_PLAIN_HOST) {}
    CString m_strSteno = "STKPW";
    void DoDataExchange(CDataExchange* pDX) override { DDX_OCText(pDX, IDC_OUTLINE, 2, m_strSteno); }
};

TEST(ChordpadHosting, LinkingTheLibraryRegistersTheControl)
{
    CPlainHost dlg;
    ASSERT_TRUE(dlg.Create(IDD_PLAIN_HOST));
    COleControlSite* site = AfxGetControlSite(dlg.GetDlgItem(IDC_OUTLINE));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetProperty(1, VT_I2).iVal, 4);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_strSteno, "STKPW");
    dlg.DestroyWindow();
}

}  // namespace
