// Window classes by name: registration, a dialog template's custom control made by the class's
// factory, and the object that goes with its window.
#include "afxwin.h"
#include "ui/wndclass.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Number of CProbeClassWnd objects that exist now. The constructor and destructor keep it, so a
// test can tell whether a window object went with its window.
int g_alive = 0;

// A window object that belongs to its window, as a class's window procedure makes it.
class CProbeClassWnd : public CWnd
{
public:
    CProbeClassWnd() { ++g_alive; }
    ~CProbeClassWnd() override { --g_alive; }
    // The object deletes itself as its window's last step, so it has to come from new, as in Make,
    // and a pointer to it is unusable afterwards.
    void PostNcDestroy() override { delete this; }
    void OnChar(UINT nChar, UINT, UINT) override { typed += static_cast<char>(nChar); }
    static CWnd* Make() { return new CProbeClassWnd; }
    CString typed;
};

AFX_WNDCLASS ProbeClass(LPCTSTR name, AFX_CLASS_FACTORY create = &CProbeClassWnd::Make)
{
    AFX_WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.pfnCreate = create;
    wc.cursor = AfxClassCursor::IBeam;
    wc.strClassName = name;
    return wc;
}

TEST(WindowClass, RegistersOnceByNameAndRefusesWhatCannotBeAClass)
{
    EXPECT_TRUE(AfxRegisterWindowClass(ProbeClass("ProbeClassA")));
    // The first row depends on the registration just above; each other row spoils one property of
    // a valid class.
    struct Case
    {
        AFX_WNDCLASS wc;
        const char* why;
    } refused[] = {
        {ProbeClass("probeclassa"), "a name registered already, in other case"},
        {ProbeClass(""), "no name"},
        {ProbeClass("{00000000-0000-0000-0000-000000000000}"), "a control class identifier"},
        {ProbeClass("ProbeClassB", nullptr), "no factory"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(AfxRegisterWindowClass(c.wc)) << c.why;
    AFX_WNDCLASS info;
    ASSERT_TRUE(AfxGetWindowClassInfo("PROBECLASSA", &info));
    EXPECT_EQ(info.style, CS_GLOBALCLASS | CS_DBLCLKS);
    // A refused registration must leave no entry behind.
    EXPECT_FALSE(AfxGetWindowClassInfo("ProbeClassB", &info));
}

TEST(WindowClass, TemplateControlIsMadeByTheFactoryAndGoesWithItsDialog)
{
    AfxRegisterWindowClass(ProbeClass("ProbeClassC"));
    CDialogTemplate tmpl("Probe", 120, 60);
    AfxCustomControl(tmpl, "ProbeClassC", 1001, 5, 5, 100, 30, WS_TABSTOP);
    CDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(&tmpl));
    // Filled inside the dialog's loop, because the control is already deleted when DoModal
    // returns.
    CString typed;
    int aliveInside = 0;
    // The zero timer fires once DoModal runs the event loop, while the control exists; EndDialog
    // then lets DoModal return.
    QTimer::singleShot(0, [&] {
        aliveInside = g_alive;
        auto* wnd = dynamic_cast<CProbeClassWnd*>(dlg.GetDlgItem(1001));
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->GetWidget()->cursor().shape(), Qt::IBeamCursor);
        // WS_TABSTOP in the template should show up here as a widget that takes focus by Tab and
        // by click.
        EXPECT_EQ(wnd->GetWidget()->focusPolicy(), Qt::StrongFocus);
        CRect rc;
        wnd->GetClientRect(&rc);
        EXPECT_GT(rc.Width(), 0);
        wnd->SendMessage(WM_CHAR, 'x');
        typed = wnd->typed;
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(aliveInside, 1);
    EXPECT_EQ(typed, CString("x"));
    EXPECT_EQ(g_alive, 0);  // deleted after the window's last message
}

}  // namespace
