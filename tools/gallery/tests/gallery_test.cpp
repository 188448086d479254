#include "Gallery.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <ostream>

namespace tessgallery {
// Entries print by name (in test listings).
void PrintTo(const CEntry& entry, std::ostream* os)
{
    *os << entry.name;
}
}  // namespace tessgallery

namespace {

class Gallery : public ::testing::TestWithParam<tessgallery::CEntry> {};

// Every picture of the gallery: something to see, texts that fit their controls, and no two
// controls over each other (whether the template or the layout puts them so).
TEST_P(Gallery, EveryPictureIsLaidOutCleanly)
{
    const std::vector<tessgallery::CShot> shots = tessgallery::Take(GetParam());
    ASSERT_FALSE(shots.empty());
    for (const tessgallery::CShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        EXPECT_FALSE(shot.image.isNull());
        for (const std::string& problem : shot.problems)
            ADD_FAILURE() << problem;
    }
}

std::string Name(const ::testing::TestParamInfo<tessgallery::CEntry>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Entries, Gallery, ::testing::ValuesIn(tessgallery::Entries()), Name);

constexpr UINT IDD_FAULTY = 64901;

// A layout with every kind of fault the check knows, and the overlaps it must let pass.
const CDialogTemplateRegistration g_faulty(
    IDD_FAULTY, CDialogTemplate("Faulty", 200, 120)
                    .LText("A label far too long for its place", 101, 5, 5, 40, 8)
                    .CheckBox("A check box cut short", 102, 5, 16, 40, 10)
                    .PushButton("&Replace All", 103, 5, 30, 20, 14)
                    .PushButton("One", 104, 60, 30, 40, 14)
                    .PushButton("Two", 105, 105, 30, 20, 14)
                    .GroupBox("Group", 106, 130, 5, 60, 40)
                    .CheckBox("Inside", 107, 135, 17, 45, 10)
                    .ComboBox(108, 5, 60, 60, 50, CBS_DROPDOWNLIST)
                    .PushButton("Below", 109, 5, 76, 40, 14)
                    .ComboBox(110, 100, 60, 60, 50, CBS_DROPDOWNLIST)
                    .Edit(111, 100, 70, 60, 12)
                    .PushButton("Out", 112, 180, 100, 40, 14)
                    .PushButton("Ov&erlap", 113, 60, 40, 40, 14));

TEST(GalleryCheck, FindsClippedTextsOverlapsAndControlsOutside)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FAULTY));
    // Moved by the program onto "Two": their templates do not overlap, the window does.
    CRect two(105, 30, 125, 44);
    dlg.MapDialogRect(&two);
    two.OffsetRect(-4, 0);
    dlg.GetDlgItem(104)->MoveWindow(&two);
    const std::vector<std::string> problems = tessgallery::CheckLayout(dlg.GetWidget());
    auto reported = [&](const std::string& what) {
        for (const std::string& p : problems)
            if (p.find(what) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(reported("\"A label far too long for its place\" (QLabel 101): text"));
    EXPECT_TRUE(reported("\"A check box cut short\" (QCheckBox 102): text"));
    EXPECT_TRUE(reported("\"&Replace All\" (QPushButton 103): text"));
    EXPECT_TRUE(reported("\"One\" (QPushButton 104) overlaps \"Two\" (QPushButton 105)"));
    EXPECT_TRUE(reported("\"Out\" (QPushButton 112): outside the window"));
    // Overlaps the template itself makes: a closed combo box over an edit, two buttons.
    EXPECT_TRUE(reported(" 110 overlaps ") && reported(" 111 in the template"));
    EXPECT_TRUE(reported("\"One\" (QPushButton 104) overlaps \"Ov&erlap\" (QPushButton 113) in the template"));
    // A control inside its group box and a button under a combo box's list are as meant.
    EXPECT_FALSE(reported("QGroupBox 106"));
    EXPECT_FALSE(reported("\"Below\""));
    EXPECT_EQ(problems.size(), 7u) << ::testing::PrintToString(problems);
    dlg.DestroyWindow();
}

// A modal window no picture asked for (a program's start-up tips, a box an entry's set-up raises)
// is closed, before the entry's shots and above the one a shot took, so the gallery never waits
// for a user.
TEST(GalleryCheck, ModalWindowsNoPictureAskedForAreClosed)
{
    bool stuck = false;
    // A fail-safe only: a window still up after 20 s is ended and the test fails.
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [&] {
        stuck = true;
        if (CDialog* d = CDialog::GetRunningModal())
            d->EndDialog(IDABORT);
    });
    failSafe.start(20000);
    INT_PTR before = 0, above = 0;
    const tessgallery::CEntry entry{"stray-modals", [&](tessgallery::CCamera& camera) {
                                        CDialog start(IDD_FAULTY);
                                        before = start.DoModal();
                                        camera.Modal([&] {
                                            CDialog shot(IDD_FAULTY);
                                            // The shot's dialog raises another before it can go.
                                            QTimer::singleShot(0, [&] {
                                                CDialog second(IDD_FAULTY);
                                                above = second.DoModal();
                                            });
                                            shot.DoModal();
                                        });
                                    }};
    const std::vector<tessgallery::CShot> shots = tessgallery::Take(entry);
    failSafe.stop();
    EXPECT_FALSE(stuck);
    EXPECT_EQ(before, IDCANCEL);
    EXPECT_EQ(above, IDCANCEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FALSE(shots[0].image.isNull());
}

}  // namespace
