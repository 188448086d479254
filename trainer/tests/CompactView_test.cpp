// The compact view: it stands in for the frame and gives it back with its placement, sends its
// buttons, menu items and keys to the frame before going on, shows the signed speed; and the
// segmented progress bar's colours.
#include "wren_fixture.h"

#include "CompactView.h"
#include "WaveVisualizationHandler.h"
#include "ui/dc.h"
#include "ui/syscolor.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>

#include <set>

using namespace wren;
using wrenfield::CCompactView;
using wrenfield::CColorProgressCtrl;

namespace {

// The frame's active view: takes the commands the compact view sends and records them.
class CCommandSpy : public CView
{
public:
    void OnDraw(CDC*) override {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nCode == CN_COMMAND && m_taken.count(nID) != 0) {
            if (pHandlerInfo != nullptr) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            m_got.push_back(nID);
            return TRUE;
        }
        return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    std::set<UINT> m_taken;
    std::vector<UINT> m_got;
};

class CompactViewTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        Lesson("Lesson 2.cvx");
        ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
        frame()->MoveWindow(120, 90, 900, 640);
        frame()->ShowWindow(SW_SHOWNORMAL);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_spy)
            m_spy->DestroyWindow();
        WrenTest::TearDown();
    }
    CCompactView* Compact() { return dynamic_cast<CCompactView*>(frame()->m_pCompactView); }
    CCommandSpy* Spy()
    {
        m_spy = new CCommandSpy;
        CCreateContext context;
        context.m_pCurrentDoc = doc();
        EXPECT_TRUE(m_spy->Create(nullptr, "Spy", WS_CHILD, CRect(0, 0, 10, 10), frame(), 0xE9F1, &context));
        frame()->SetActiveView(m_spy);
        return m_spy;
    }
    CRect FrameRect()
    {
        CRect rc;
        frame()->GetWindowRect(&rc);
        return rc;
    }
    CCommandSpy* m_spy = nullptr;
};

}  // namespace

TEST_F(CompactViewTest, StandsInForTheFrameAndGivesItBackWithItsPlacement)
{
    const CRect before = FrameRect();
    struct Closer
    {
        const char* name;
        std::function<void(CCompactView&)> close;
    } closers[] = {
        {"V", [](CCompactView& c) { WrenTest::Key(c.GetWidget(), Qt::Key_V, Qt::NoModifier, "v"); }},
        {"Esc", [](CCompactView& c) { WrenTest::Key(c.GetWidget(), Qt::Key_Escape); }},
        {"menu", [](CCompactView& c) { c.GetMenu(3)->FindAction(IDCANCEL)->trigger(); }},
    };
    for (const Closer& k : closers) {
        Command(ID_VIEW_COMPACT);
        CCompactView* c = Compact();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsWindowVisible()) << k.name;
        EXPECT_FALSE(frame()->IsWindowVisible()) << k.name;
        EXPECT_TRUE(c->IsTopMost()) << k.name;
        CString caption;
        c->GetWindowText(caption);
        EXPECT_EQ(caption, Title()) << k.name;
        c->MoveWindow(40 + 10 * static_cast<int>(k.name[0] % 7), 30, 400, 120);
        k.close(*c);
        QApplication::processEvents();
        EXPECT_FALSE(c->IsWindowVisible()) << k.name;
        EXPECT_TRUE(frame()->IsWindowVisible()) << k.name;
        EXPECT_EQ(FrameRect(), before) << k.name;
        // The panel is kept for the next time, and its place is written.
        EXPECT_EQ(Compact(), c);
        CRect rc;
        c->GetWindowRect(&rc);
        EXPECT_EQ(static_cast<int>(Profile().GetProfileInt("CompactView", "Left", 99999)), rc.left) << k.name;
        EXPECT_EQ(static_cast<int>(Profile().GetProfileInt("CompactView", "Bottom", 99999)), rc.bottom) << k.name;
    }
    // A title change of the frame reaches the panel.
    Command(ID_VIEW_COMPACT);
    frame()->OnUpdateFrameTitle(TRUE);
    CString caption;
    Compact()->GetWindowText(caption);
    EXPECT_EQ(caption, Title());
}

TEST_F(CompactViewTest, KeysButtonsAndMenuReachTheFrameBeforeTheyReturn)
{
    Command(ID_VIEW_COMPACT);
    CCompactView* c = Compact();
    ASSERT_NE(c, nullptr);
    CCommandSpy* spy = Spy();
    spy->m_taken = {ID_FILE_OPEN,          ID_AUDIO_LISTEN,    ID_AUDIO_STOP,       ID_AUDIO_FASTER,
                    ID_AUDIO_SLOWER,       ID_AUDIO_NEUTRAL,   ID_AUDIO_VOLUME_UP,  ID_AUDIO_VOLUME_DOWN,
                    ID_TOOLS_CORVANA_DICTIONARY, ID_AUDIO_OPTIONS, ID_AUDIO_VOLUME};
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        UINT id;
    } keys[] = {
        {Qt::Key_O, Qt::NoModifier, "o", ID_FILE_OPEN},
        {Qt::Key_L, Qt::NoModifier, "l", ID_AUDIO_LISTEN},
        {Qt::Key_L, Qt::ShiftModifier, "L", ID_AUDIO_STOP},
        {Qt::Key_F, Qt::NoModifier, "f", ID_AUDIO_FASTER},
        {Qt::Key_S, Qt::NoModifier, "s", ID_AUDIO_SLOWER},
        {Qt::Key_N, Qt::NoModifier, "n", ID_AUDIO_NEUTRAL},
        {Qt::Key_U, Qt::ControlModifier, "\x15", ID_AUDIO_VOLUME_UP},
        {Qt::Key_D, Qt::ControlModifier, "\x04", ID_AUDIO_VOLUME_DOWN},
        {Qt::Key_G, Qt::NoModifier, "g", ID_TOOLS_CORVANA_DICTIONARY},
    };
    for (const auto& k : keys) {
        spy->m_got.clear();
        // No events run between the key and the check: the frame handled it inside the key.
        Key(c->GetWidget(), k.key, k.mods, k.text);
        EXPECT_EQ(spy->m_got, std::vector<UINT>{k.id}) << k.text;
    }
    // Ctrl+U and Ctrl+D are the volume; a plain U or D is nothing.
    spy->m_got.clear();
    Key(c->GetWidget(), Qt::Key_U, Qt::NoModifier, "u");
    EXPECT_TRUE(spy->m_got.empty());

    // Buttons: the speed buttons go to the frame.
    for (UINT id : {ID_AUDIO_FASTER, ID_AUDIO_SLOWER, ID_AUDIO_NEUTRAL, ID_FILE_OPEN}) {
        spy->m_got.clear();
        auto* b = qobject_cast<QAbstractButton*>(c->GetDlgItem(id)->GetWidget());
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->icon().isNull()) << id;
        b->click();
        EXPECT_EQ(spy->m_got, std::vector<UINT>{id});
    }
    // The menu's items, updated by the compact view's rules as the menu drops down.
    QMenu* audio = c->GetMenu(1)->GetQMenu();
    emit audio->aboutToShow();
    for (UINT id : {ID_AUDIO_OPTIONS, ID_AUDIO_VOLUME, ID_AUDIO_VOLUME_UP}) {
        spy->m_got.clear();
        QAction* a = c->GetMenu(1)->FindAction(id);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << id;
        a->trigger();
        EXPECT_EQ(spy->m_got, std::vector<UINT>{id});
    }
    // Open Next: the lesson after the last one of the history.
    Profile().WriteProfileString("History", "Last Folder", m_dir.c_str());
    Profile().WriteProfileString("History", "Last File", "Lesson 1.cvx");
    qobject_cast<QAbstractButton*>(c->GetDlgItem(ID_FILE_OPEN_NEXT)->GetWidget())->click();
    EXPECT_EQ(OpenedName(), "Lesson 2.cvx");
    Profile().WriteProfileString("History", "Last File", "Lesson 2.cvx");
    qobject_cast<QAbstractButton*>(c->GetDlgItem(ID_FILE_OPEN_PREVIOUS)->GetWidget())->click();
    EXPECT_EQ(OpenedName(), "Lesson 1.cvx");
}

TEST_F(CompactViewTest, SignedSpeedAsOnTheToolBar)
{
    const struct
    {
        int speed, percent;
    } cases[] = {{0, 33}, {25, 66}, {49, 98}, {50, 100}, {51, 104}, {75, 200}, {100, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(WrenSpeedPercent(c.speed), c.percent) << c.speed;
    Command(ID_VIEW_COMPACT);
    CString shown;
    Compact()->GetDlgItem(IDC_COMPACT_SPEED)->GetWindowText(shown);
    EXPECT_EQ(shown, "+0");
    EXPECT_EQ(Compact()->GetSpeedText(), "+0");
}

TEST(ColorProgress, SegmentsFromGreenToRed)
{
    QImage image(20, 100, QImage::Format_RGB32);
    auto draw = [&](int lower, int upper, int pos) {
        image.fill(Qt::black);
        CDC dc;
        dc.AttachImage(&image);
        CColorProgressCtrl bar;
        bar.m_nLower = lower;
        bar.m_nUpper = upper;
        bar.m_nPos = pos;
        bar.DrawSegments(&dc, CRect(0, 0, 20, 100));
    };
    auto rgb = [&](int y) {
        const QRgb p = image.pixel(10, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // At the lower bound: only the button face.
    draw(0, 100, 0);
    for (int y : {0, 50, 99})
        EXPECT_EQ(rgb(y), face) << y;
    // At the upper bound every segment, 3 pixels high with a 1-pixel gap, green at the bottom
    // and red at the top.
    draw(0, 100, 100);
    EXPECT_EQ(rgb(99), RGB(0, 255, 0));
    EXPECT_EQ(rgb(97), RGB(0, 255, 0));
    EXPECT_EQ(rgb(96), face);
    const QRgb top = image.pixel(10, 2);
    EXPECT_GT(qRed(top), 230);
    EXPECT_LT(qGreen(top), 25);
    EXPECT_EQ(rgb(0), face);
    // Half way: the upper half is the button face.
    draw(0, 100, 50);
    EXPECT_EQ(rgb(99), RGB(0, 255, 0));
    EXPECT_EQ(rgb(40), face);
}
