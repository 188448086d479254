/*
 * Tests the control inside a live dialog, on a recording device context, and through its dispatch
 * interface and registration. RulerboxHost creates and shows a CMarginsDlg with two controls and
 * focuses the left one, after which Type sends Qt key events straight to that control's widget.
 * The table of RulerCase rows runs through the same fixture. Modal windows are worked by Drive,
 * which must be called before the window opens. The registration test takes the module's classes
 * away for a while and has to put them back, because the other dialogs are built from them.
 */
#include "tess_test_paths.h"
#include "rulerbox/Rulerbox.h"
#include "rulerbox/RulerboxApp.h"
#include "rulerbox/RulerboxCtrl.h"
#include "rulerbox/RulerboxPropPage.h"

#include "afxwin.h"
#include "ui/syscolor.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

constexpr UINT IDD_MARGINS = 61201;
constexpr int IDC_LEFT = 1201;
constexpr int IDC_TOP = 1202;
constexpr int IDC_NOTE = 1203;

// Registered during static initialisation, so the template is already there when a test creates
// the dialog by its number.
const CDialogTemplateRegistration g_margins(IDD_MARGINS,
                                            CDialogTemplate("Margins", 200, 90)
                                                .LText("&Left", -1, 5, 7, 30, 8)
                                                .OleControl(CRulerbox::kClassID, IDC_LEFT, 40, 5, 50, 14)
                                                .LText("&Top", -1, 5, 27, 30, 8)
                                                .OleControl(CRulerbox::kClassID, IDC_TOP, 40, 25, 50, 14)
                                                .Edit(IDC_NOTE, 100, 5, 80, 12)
                                                .DefPushButton("OK", IDOK, 90, 70, 50, 14)
                                                .PushButton("Cancel", IDCANCEL, 145, 70, 50, 14));

// A host as the view library's dialogs are: lengths in hundredths of an inch, one exchanged as
// an int and one as a 16-bit value.
class CMarginsDlg : public CDialog
{
public:
    // The starting values of the members are what the controls show once the dialog is created:
    // 125 appears as 1.25" and 50 as 0.50".
    CMarginsDlg() : CDialog(IDD_MARGINS) {}
    int m_nLeft = 125;
    short m_nTop = 50;
    CRulerbox m_ctlLeft;
    int m_nHostKeys = 0;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_LEFT, m_ctlLeft);
        // The 1 is the dispatch number of Inches, the same value as CRulerboxCtrl::dispidInches;
        // both exchanges go through that property.
        DDX_OCInt(pDX, IDC_LEFT, 1, m_nLeft);
        DDX_OCShort(pDX, IDC_TOP, 1, m_nTop);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Counted before the base class sees the message, so a count of zero shows that the
        // control used the key up itself.
        if (pMsg->message == WM_KEYDOWN)
            ++m_nHostKeys;
        return CDialog::PreTranslateMessage(pMsg);
    }
    CRulerboxCtrl* Ctrl(int id = IDC_LEFT)
    {
        // Goes from the dialog item to its control site and on to the control object. The result
        // is null when there is no site or the control is of another class.
        COleControlSite* site = AfxGetControlSite(GetDlgItem(id));
        return site ? dynamic_cast<CRulerboxCtrl*>(site->GetControl()) : nullptr;
    }
};

std::filesystem::path OutputDir()
{
    const auto dir = std::filesystem::path(TESS_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    return dir;
}

// Types keys: numerals and "." as characters, named keys in angle brackets.
void Type(QWidget* w, const std::string& keys)
{
    // Names are looked up with at(), so a misspelt key in a test throws instead of being skipped.
    static const std::map<std::string, int> named = {
        {"Space", Qt::Key_Space}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"Home", Qt::Key_Home}, {"End", Qt::Key_End},     {"Ins", Qt::Key_Insert},
        {"Del", Qt::Key_Delete},  {"BS", Qt::Key_Backspace},
    };
    std::istringstream in(keys);
    std::string tok;
    // Tokens are split at white space and only the first character of a plain token counts, so 12
    // has to be written "1 2".
    while (in >> tok) {
        int key;
        QString text;
        if (tok.size() > 2 && tok.front() == '<') {
            key = named.at(tok.substr(1, tok.size() - 2));
            // Space is the one named key that carries text, as the control takes it as a
            // character; the others are recognised by key code alone.
            if (key == Qt::Key_Space)
                text = " ";
        } else {
            // The numeral's distance from '0' is added to Key_0, so '5' gives Key_5.
            key = tok[0] == '.' ? Qt::Key_Period : Qt::Key_0 + (tok[0] - '0');
            text = QString(QChar(tok[0]));
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent returns only after the event is handled, so a test can check the control right
        // after Type.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
}

void Activate(QWidget* window)
{
    window->show();
    // A widget has the focus only while its window is active, and the control's edge and inversion
    // depend on that; pending events are then run so the change takes hold.
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// Each test gets its own dialog, with the left control focused and therefore its whole part under
// edit.
struct RulerboxHost : ::testing::Test {
    CMarginsDlg dlg;
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // dialog that was not created.
        ASSERT_TRUE(dlg.Create(IDD_MARGINS));
        Activate(dlg.GetWidget());
        dlg.m_ctlLeft.SetFocus();
    }
    void TearDown() override { dlg.DestroyWindow(); }
    QWidget* Keys() { return dlg.Ctrl()->GetWidget(); }
};

// One row: the Inches set first, the keys typed, then the text, the Inches and the part under edit
// expected afterwards.
struct RulerCase {
    short initial;
    const char* keys;
    const char* shown;
    short inches;
    BOOL fraction;
};

// Some rows traced: in "1 2 . 5" the 5 is held as 5 and shown as 05, and a further 0 makes it 50.
// From 1299, Up on the hundredths takes 99 to 100 and so to 0, while the whole part stays 12.
// Space and then Left switch parts twice, so the 5 goes to the whole part: 12 becomes 125, cut to
// 25.
const RulerCase kRulerCases[] = {
    {0, "1 2 . 5", "12.05\"", 1205, TRUE},
    {0, "1 2 . 5 0", "12.50\"", 1250, TRUE},
    {0, "1 2 3", "23.00\"", 2300, FALSE},  // the last two numerals typed remain
    {1299, "<End> <Up>", "12.00\"", 1200, TRUE},
    {1200, "<End> <Down>", "12.99\"", 1299, TRUE},
    {700, "<BS>", "0.00\"", 0, FALSE},
    {1200, "<BS>", "1.00\"", 100, FALSE},
    {1234, "<Right> <BS>", "12.03\"", 1203, TRUE},
    {1234, "<Space> <Left> 5", "25.34\"", 2534, FALSE},
    {1234, "<End> <Home> <Down>", "11.34\"", 1134, FALSE},
    {0, "<Down>", "99.00\"", 9900, FALSE},
    {1234, "<Ins> <Del>", "12.34\"", 1234, FALSE},
    {10000, "", "100.00\"", 10000, FALSE},
    {10000, "<End> <Up>", "0.01\"", 1, TRUE},  // a key edit brings the whole part into 0..99
};

class RulerboxKeys : public RulerboxHost, public ::testing::WithParamInterface<RulerCase> {};

TEST_P(RulerboxKeys, TypedKeysGiveTheLength)
{
    const RulerCase& c = GetParam();
    // Setting the property also selects the whole part, so each row starts from there whatever its
    // initial value.
    dlg.m_ctlLeft.SetInches(c.initial);
    Type(Keys(), c.keys);
    CRulerboxCtrl* ctrl = dlg.Ctrl();
    EXPECT_EQ(ctrl->GetDisplayText(), c.shown);
    EXPECT_EQ(dlg.m_ctlLeft.GetInches(), c.inches);
    EXPECT_EQ(ctrl->IsEditingFraction(), c.fraction);
}

INSTANTIATE_TEST_SUITE_P(Table, RulerboxKeys, ::testing::ValuesIn(kRulerCases));

TEST_F(RulerboxHost, DataExchangeWithTheHost)
{
    // Loaded from the dialog's members: 1.25" and 0.50".
    EXPECT_EQ(dlg.Ctrl(IDC_LEFT)->GetDisplayText(), "1.25\"");
    EXPECT_EQ(dlg.Ctrl(IDC_TOP)->GetDisplayText(), "0.50\"");
    // From 1.25: Backspace takes the whole 1 to 0 and the 2 makes it 2. After the point, the 7
    // turns 25 into 257, cut to 57, and the 5 turns that into 575, cut to 75. The result is 2.75,
    // or 275.
    Type(Keys(), "<BS> 2 . 7 5");
    // TRUE copies from the controls into the members; the untouched top length must come back as
    // it went in.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nLeft, 275);
    EXPECT_EQ(dlg.m_nTop, 50);
    // The keys the control takes never reach the host, Insert and Delete included.
    dlg.m_nHostKeys = 0;
    Type(Keys(), "<Ins> <Del> <Up> <BS>");
    EXPECT_EQ(dlg.m_nHostKeys, 0);
}

TEST_F(RulerboxHost, FocusSelectsTheWholePart)
{
    Type(Keys(), "<End>");
    EXPECT_TRUE(dlg.Ctrl()->IsEditingFraction());
    // Focus moves to the plain edit box, which runs the control's OnKillFocus; only OnSetFocus
    // puts the edit back on the whole part.
    dlg.GetDlgItem(IDC_NOTE)->SetFocus();
    EXPECT_TRUE(dlg.Ctrl()->IsEditingFraction()) << "losing the focus keeps the part";
    dlg.m_ctlLeft.SetFocus();
    EXPECT_FALSE(dlg.Ctrl()->IsEditingFraction());
    EXPECT_TRUE(dlg.Ctrl()->IsUIActive());
    // Setting Inches selects the whole part too.
    Type(Keys(), "<End>");
    dlg.m_ctlLeft.SetInches(300);
    EXPECT_FALSE(dlg.Ctrl()->IsEditingFraction());
}

TEST_F(RulerboxHost, DispatchInterface)
{
    IDispatch* disp = dlg.Ctrl();
    COleVariant result;
    EXCEPINFO info;
    UINT argErr = 0;
    // The value goes in as a long and is read back as VT_I2, the type the dispatch map declares
    // for the property.
    ASSERT_EQ(disp->Invoke(1, DISPATCH_PROPERTYPUT, {COleVariant(1234L)}, nullptr, &info, &argErr), S_OK);
    ASSERT_EQ(disp->Invoke(1, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 1234);
    EXPECT_EQ(dlg.Ctrl()->GetDisplayText(), "12.34\"");
    EXPECT_TRUE(dlg.Ctrl()->IsModified());
    // Negative lengths are kept as two negative parts until a key edits them.
    ASSERT_EQ(disp->Invoke(1, DISPATCH_PROPERTYPUT, {COleVariant(short(-150))}, nullptr, &info, &argErr), S_OK);
    EXPECT_EQ(dlg.Ctrl()->GetWhole(), -1);
    EXPECT_EQ(dlg.Ctrl()->GetHundredths(), -50);
    EXPECT_EQ(dlg.m_ctlLeft.GetInches(), -150);
    Type(Keys(), "<Up>");
    EXPECT_EQ(dlg.m_ctlLeft.GetInches(), 99);  // whole -1 + 1 = 0, hundredths -50 below 0: 99
    // The dispatch map has no member numbered 2, so the call is refused.
    EXPECT_EQ(disp->Invoke(2, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr), DISP_E_MEMBERNOTFOUND);
    DISPID id = 0;
    // The lower-case name still finds "Inches", as names are matched without regard to case.
    EXPECT_EQ(disp->GetIDsOfNames("inches", &id), S_OK);
    EXPECT_EQ(id, 1);
}

TEST(RulerboxDraw, TextAndHighlightWhereTheLayoutPutsThem)
{
    // Drawn without a dialog or a window: OnDraw needs only a device context and a rectangle,
    // which is why the layout can be checked to the pixel.
    CRulerboxCtrl ctrl;
    ctrl.InitNew();
    EXPECT_EQ(ctrl.GetDisplayText(), "0.00\"");
    ctrl.SetInches(1205);
    CRecordingDC dc;
    const CRect rc(0, 0, 100, 24);
    ctrl.OnDraw(&dc, rc, rc);
    // Fixed metrics: the 8-point font is 11 pixels, characters 6 wide.
    auto texts = dc.TextOps();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "12.05\"");
    EXPECT_EQ(texts[0].logical.left, 4);
    EXPECT_EQ(texts[0].logical.top, 4);
    EXPECT_EQ(texts[0].textColor, GetSysColor(COLOR_WINDOWTEXT));
    // The rectangle is 4 in from each side, so it runs from 4 to 24 - 4 = 20 in height; "12" is
    // two characters of 6, ending at 16.
    EXPECT_EQ(ctrl.GetHighlightRect(), CRect(4, 4, 4 + 2 * 6, 20));
    MSG end{};
    end.message = WM_KEYDOWN;
    end.wParam = VK_END;
    EXPECT_TRUE(ctrl.PreTranslateMessage(&end));
    ctrl.OnDraw(&dc, rc, rc);
    // "12." puts the left side at 4 + 18 = 22, and the five characters of "12.05" put the right
    // side at 34.
    EXPECT_EQ(ctrl.GetHighlightRect(), CRect(4 + 3 * 6, 4, 4 + 5 * 6, 20));

    // Disabled: the button face with grey text.
    ctrl.SetEnabled(FALSE);
    // Without this the texts of the two earlier drawings would be counted as well.
    dc.Clear();
    ctrl.OnDraw(&dc, rc, rc);
    texts = dc.TextOps();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].textColor, GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(texts[0].bkColor, GetSysColor(COLOR_BTNFACE));
    ASSERT_FALSE(dc.m_ops.empty());
    // The background fill must be the first operation, or it would cover the edge and the text.
    EXPECT_EQ(dc.m_ops.front().kind, CDrawOp::Fill);
    EXPECT_EQ(dc.m_ops.front().brushColor, GetSysColor(COLOR_BTNFACE));
}

TEST_F(RulerboxHost, PictureOfATypedLength)
{
    dlg.m_ctlLeft.SetInches(0);
    Type(Keys(), "1 2 . 5");
    CRulerboxCtrl* ctrl = dlg.Ctrl();
    ASSERT_EQ(ctrl->GetDisplayText(), "12.05\"");
    QWidget* w = ctrl->GetWidget();
    const QImage image = w->grab().toImage();
    ASSERT_TRUE(image.save(QString::fromStdString((OutputDir() / "rulerbox_typed.png").string())));
    // The hundredths are inverted: dark background behind light figures.
    const CRect hl = ctrl->GetHighlightRect();
    // These two checks keep the pixel counts below from running over an empty or misplaced area.
    ASSERT_GT(hl.Width(), 4);
    ASSERT_GT(hl.left, 4);
    int dark = 0, total = 0;
    for (int y = hl.top; y < hl.bottom; ++y)
        for (int x = hl.left; x < hl.right; ++x, ++total)
            dark += qGray(image.pixel(x, y)) < 96;
    // More than half is enough, since the figures themselves take up some of the pixels in the
    // other shade.
    EXPECT_GT(dark * 2, total);
    // Left of it, the whole part and the point on the window colour.
    int light = 0, left = 0;
    for (int y = hl.top; y < hl.bottom; ++y)
        for (int x = 5; x < hl.left; ++x, ++left)
            light += qGray(image.pixel(x, y)) > 160;
    EXPECT_GT(light * 2, left);

    // The disabled look through the host's window.
    dlg.GetDlgItem(IDC_TOP)->EnableWindow(FALSE);
    EXPECT_FALSE(dlg.Ctrl(IDC_TOP)->GetEnabled());
    const QImage off = dlg.Ctrl(IDC_TOP)->GetWidget()->grab().toImage();
    ASSERT_TRUE(off.save(QString::fromStdString((OutputDir() / "rulerbox_disabled.png").string())));
    // A point six pixels in from the right and halfway down, inside the drawn edge, shows the
    // background.
    const QRgb face = off.pixel(off.width() - 6, off.height() / 2);
    EXPECT_EQ(RGB(qRed(face), qGreen(face), qBlue(face)), GetSysColor(COLOR_BTNFACE));
    dlg.GetDlgItem(IDC_TOP)->EnableWindow(TRUE);
    EXPECT_TRUE(dlg.Ctrl(IDC_TOP)->GetEnabled());
}

void Drive(std::function<void(CDialog*)> steps)
{
    // A zero timer fires once an event loop runs, here the one that the modal window starts, so
    // the steps find that window already open. They are captured by value because Drive has
    // returned by then.
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

TEST_F(RulerboxHost, PropertyPageAndAboutBox)
{
    int pages = 0;
    CString caption, title;
    Drive([&](CDialog* d) {
        auto* frame = dynamic_cast<COlePropertyFrame*>(d);
        ASSERT_NE(frame, nullptr);
        d->GetWindowText(title);
        pages = frame->GetPageCount();
        caption = frame->GetPage(0)->GetCaption();
        d->SendMessage(WM_COMMAND, IDOK);
    });
    // Blocks until the queued steps send IDOK, after which the values they stored can be checked.
    EXPECT_EQ(dlg.Ctrl()->DoVerb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(caption, "General");
    EXPECT_EQ(title, "Rulerbox Control Properties");

    CString about, text;
    Drive([&](CDialog* d) {
        d->GetWindowText(about);
        // The template's static text has the number -1.
        d->GetDlgItemText(-1, text);
        d->SendMessage(WM_COMMAND, IDOK);
    });
    dlg.m_ctlLeft.AboutBox();
    EXPECT_EQ(about, "About Rulerbox Control");
    EXPECT_EQ(text, "Rulerbox Control, Version 1.0");
}

TEST(RulerboxModule, Registration)
{
    AFX_OLE_CLASS_INFO info;
    ASSERT_TRUE(AfxOleGetClassInfo(CRulerbox::clsid, &info));
    EXPECT_EQ(info.strUserTypeName, "Rulerbox Control");
    // The sum of the flags from GetMiscStatus: 0x20000 + 0x100 + 0x80 + 0x10 + 0x1.
    EXPECT_EQ(info.reg.dwMiscStatus, 0x20191u);
    EXPECT_EQ(info.reg.wTypeLibMajor, 1);
    EXPECT_EQ(info.reg.wTypeLibMinor, 0);
    EXPECT_EQ(AfxStringFromGUID(CRulerbox::clsid), CRulerbox::kClassID);
    const AFX_TYPELIB_DESC* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(Rulerbox::typeLib.libid, 1, 0, 0x409, &lib), S_OK);
    EXPECT_STREQ(lib->lpszHelpFile, "Rulerbox.hlp");
    // With the module unregistered the type library cannot be loaded, and a dialog that holds the
    // control cannot be created either.
    ASSERT_EQ(Rulerbox::DllUnregisterServer(), S_OK);
    EXPECT_EQ(LoadRegTypeLib(Rulerbox::typeLib.libid, 1, 0, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
    {
        CMarginsDlg dlg;
        EXPECT_FALSE(dlg.Create(IDD_MARGINS));
    }
    // The registration is shared by the whole process, so it is restored here for the tests that
    // run afterwards.
    ASSERT_EQ(Rulerbox::DllRegisterServer(), S_OK);
    CMarginsDlg dlg;
    EXPECT_TRUE(dlg.Create(IDD_MARGINS));
    dlg.DestroyWindow();
}

}  // namespace
