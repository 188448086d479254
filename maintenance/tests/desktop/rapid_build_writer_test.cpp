// R-LIFT in the real program with a Gemini PR writer on a serial line (a pseudo-terminal as COM8)
// whose far side is closed: the user is told once, soon; R-LIFT again with the writer back on the
// same port takes its strokes into entries.
#include "desktop.h"

#include "ScriptedWriter.h"
#include "afx/profile.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "devices/serialports.h"

#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>

using namespace desk;

namespace {

constexpr int kPort = 8;
using Bytes = CScriptedWriter::Bytes;
const Bytes kKat = {0x80, 0x08, 0x20, 0x00, 0x04, 0x00};   // KA-T
const Bytes kPwet = {0x80, 0x06, 0x00, 0x08, 0x04, 0x00};  // PW-ET
const Bytes kNext = {0x80, 0x00, 0x00, 0x32, 0x54, 0x00};  // *-FPLT, R-LIFT's next word

// Bytes a writer sends once the test opens the gate (or after 30 s, for a test that failed first).
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::function<Bytes()> Then(Bytes bytes) {
        return [f = opened, bytes] {
            f.wait_for(std::chrono::seconds(30));
            return bytes;
        };
    }
};

// A registry of the test's own, for the program and for this process (the port's device node)
// while it lives.
class OwnRegistry {
public:
    explicit OwnRegistry(const std::string& path) {
        if (const char* old = std::getenv("TESSALY_REGISTRY")) m_saved = old;
        setenv("TESSALY_REGISTRY", path.c_str(), 1);
    }
    ~OwnRegistry() {
        if (m_saved)
            setenv("TESSALY_REGISTRY", m_saved->c_str(), 1);
        else
            unsetenv("TESSALY_REGISTRY");
    }

private:
    std::optional<std::string> m_saved;
};

struct GlossaristProfile : CAppProfile {
    GlossaristProfile() {
        SetRegistryKey("Veltrane");
        SetProfileName("Dictionary Maintenance");
    }
};

std::string Titles(const Program& p) {
    std::string out;
    for (unsigned long w : ClientWindowsOf(p.pid)) out += "[" + TitleOf(w) + "]";
    return out;
}

// How many of the program's windows carry that title (message boxes carry the program's name).
int WindowsTitled(const Program& p, const std::string& title) {
    int n = 0;
    for (unsigned long w : ClientWindowsOf(p.pid)) n += TitleOf(w) == title ? 1 : 0;
    return n;
}

bool Shown(const Program& p, const std::string& title, int ms = 15000) {
    return WaitUntil([&] { return WindowsTitled(p, title) > 0; }, ms);
}

CString EnglishOf(CDictRecord* rs, const char* steno) {
    return rs->FindSteno(CSteno(CString(steno), 0)) == srchExact ? rs->GetEnglish() : CString("<none>");
}

class RapidBuildWriterOnDesktop : public DesktopTest {};

constexpr const char* kBox = "Dictionary Maintenance";
constexpr const char* kRLift = "Dictionary R-LIFT";

// Tools > R-LIFT by keys: the menu opens on its first item, R-LIFT is the seventh.
void OpenRLift() {
    PressKey("t", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the Tools menu did not open";
    for (int i = 0; i < 6; ++i) PressKey("Down");
    PressKey("Return");
}

}  // namespace

TEST_F(RapidBuildWriterOnDesktop, APulledCableIsToldOnceAndRLiftAgainTakesTheWriterBack) {
    const std::string dir = NewDir("rapid-build-writer");
    OwnRegistry registry(dir + "/registry.reg");
    const std::string dict = dir + "/Words.dct";
    {
        CDictionary db;
        db.Create(dict.c_str());
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        const CTime32 day(2024, 5, 17, 0, 0, 0, -1);
        rs->AddEntry(CSteno(CString("TKOG"), 0), "dog", CTranFlags(0), day, dupReplace, 0, day, CTime32(-1));
        db.CloseDictRecord(rs);
        db.Close();
    }
    const std::string words = dir + "/words.txt";
    std::ofstream(words) << "alpha\nbeta\n";
    {
        GlossaristProfile profile;
        profile.WriteProfileInt("Writer", "Type", 11);  // Gemini PR
        profile.WriteProfileInt("Writer", "Port", kPort);
        profile.WriteProfileInt("Writer", "PortBaud", 9600);
        profile.WriteProfileInt("DictionaryRapidBuild", "Translation Timer", 20);
        profile.WriteProfileString("DictionaryRapidBuild", "LastFilePath", words.c_str());
        profile.WriteProfileInt("DictionaryRapidBuild", "WordIndex", 0);
    }

    Gate pull;
    CScriptedWriter first;
    first.MapToPort(kPort);
    first.SendFrom(pull.Then({})).HangUp();
    first.Start();

    Program p;
    ASSERT_TRUE(p.Start({dict}));
    ASSERT_TRUE(Shown(p, "Words.dct - Tessaly Dictionary Maintenance")) << Titles(p);
    OpenRLift();
    ASSERT_TRUE(Shown(p, kRLift)) << Titles(p);
    EXPECT_EQ(WindowsTitled(p, kBox), 0) << Titles(p);

    // The far side closes: one message, within 2 s.
    QElapsedTimer sinceHangUp;
    sinceHangUp.start();
    pull.open.set_value();
    ASSERT_TRUE(first.Finish()) << first.Failure();
    const bool told = WaitUntil([&] { return WindowsTitled(p, kBox) > 0; }, 2000);
    std::printf("[ figure ] the message %lld ms after the far side closed (goal 2000 ms)\n",
                static_cast<long long>(sinceHangUp.elapsed()));
    ASSERT_TRUE(told) << Titles(p);
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(WindowsTitled(p, kBox), 1) << Titles(p);
    PressKey("Escape");  // No: not now
    ASSERT_TRUE(WaitUntil([&] { return WindowsTitled(p, kBox) == 0; })) << Titles(p);
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(WindowsTitled(p, kBox), 0) << "told again: " << Titles(p);
    EXPECT_EQ(WindowsTitled(p, kRLift), 1) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitUntil([&] { return WindowsTitled(p, kRLift) == 0; })) << Titles(p);

    // The writer is back on COM8; R-LIFT again takes "alpha" and "beta" from it, then tells that
    // the word list is done.
    Gate write;
    CScriptedWriter back;
    back.MapToPort(kPort);
    back.SendFrom(write.Then(kKat)).Send(kNext).Send(kPwet).Send(kNext).Wait(60000);
    back.Start();
    OpenRLift();
    ASSERT_TRUE(Shown(p, kRLift)) << Titles(p);
    EXPECT_EQ(WindowsTitled(p, kBox), 0) << Titles(p);
    write.open.set_value();
    ASSERT_TRUE(Shown(p, kBox)) << "the end of the word list was not told: " << Titles(p);
    PressKey("Return");
    ASSERT_TRUE(WaitUntil([&] { return WindowsTitled(p, kBox) == 0; })) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitUntil([&] { return WindowsTitled(p, kRLift) == 0; })) << Titles(p);
    PressKey("F4", kAlt);
    ASSERT_EQ(p.Wait(), 0);
    back.Finish(0);
    AfxSetCommDevicePath(kPort, "");

    CDictionary db;
    db.Open(dict.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
    EXPECT_EQ(EnglishOf(rs, "KAT"), "alpha");
    EXPECT_EQ(EnglishOf(rs, "PWET"), "beta");
    EXPECT_EQ(EnglishOf(rs, "TKOG"), "dog");
    db.CloseDictRecord(rs);
    db.Close();
}
