/*
 * Holds the stream catalogue to a table written out by hand: ids, names and flags, and the class
 * of driver made for each id. That one table feeds both the lookup test and the creation test. The
 * later tests swap scripted drivers into single ids to see what the manager does around a driver:
 * closing on delete, the prompt before a Baron download, and which ids Configure reaches. They
 * report through two globals, which outlive the sources and have to be reset between uses.
 */
#include "ScriptedStenoStream.h"

#include "catalogue/StenoStreamDrivers.h"
#include "baron/BaronDrivers.h"
#include "catalogue/StenoStreamManager.h"
#include "emulator/KRWriterEmulator.h"
#include "files/RtfStenoFile.h"
#include "files/TessStenoFile.h"
#include "flash/FlashDrivers.h"
#include "gemini/GeminiRealtime.h"
#include "stentura/StenturaDisk.h"
#include "stentura/StenturaSerial.h"
#include "stentura_usb/StenturaUsbRealtime.h"
#include "treal/KRTrealRealtime.h"
#include "impact/ImpactDrivers.h"
#include "merit/MeritDrivers.h"
#include "mira_usb/CybraUsb.h"
#include "xscribe/XScribeDrivers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The flags are ints because they are compared directly with the manager's 0 or 1 results.
struct Row {
    const char* name;
    long id;
    int realtime, port, configure;
    // The driver this build makes for the id; null when the type's driver is not built yet.
    std::function<bool(CStenoStream*)> isDriver;
};

template <class T>
std::function<bool(CStenoStream*)> Is()
{
    // dynamic_cast looks at the object's real class, so a class derived from T passes as well.
    return [](CStenoStream* p) { return dynamic_cast<T*>(p) != nullptr; };
}

// Rows stand in catalogue order, not id order: index 0 is id 2 and index 1 is id 1. There is no id
// 21, so ids 22 and 23 sit at indexes 20 and 21. The Tréal name is split into two literals because
// the hex escape would otherwise take in the following "a" as another digit.
const Row kRows[] = {
    {"Stentura Realtime", 2, 1, 1, 0, Is<CStenturaRealtime>()},
    {"Flash Realtime", 1, 1, 1, 0, Is<CFlashRealtime>()},
    {"XScribe Realtime", 3, 1, 1, 0, Is<CXScribeRealtime>()},
    {"Stentura Disk", 4, 0, 0, 0, Is<CStenturaDisk>()},
    {"Flash Download", 5, 0, 1, 0, Is<CFlashDownload>()},
    {"Impact Disk", 6, 0, 0, 0, Is<CImpactDisk>()},
    {"Impact Realtime", 7, 1, 1, 0, Is<CImpactRealtime>()},
    {"Tessaly steno file", 8, 0, 0, 0, Is<CTessStenoFile>()},
    {"XScribe Disk", 9, 0, 0, 0, Is<CXScribeDisk>()},
    {"Stentura Download", 10, 0, 1, 0, Is<CStenturaDownload>()},
    {"Gemini Realtime", 11, 1, 1, 0, Is<CGeminiRealtime>()},
    {"Baron Realtime", 12, 1, 1, 0, Is<CBaronRealtime>()},
    {"Merit Realtime", 13, 1, 1, 0, Is<CKRMeritRealtime>()},
    {"Merit Download", 14, 0, 1, 0, Is<CKRMeritDownload>()},
    {"Baron Download", 15, 0, 1, 0, Is<CBaronDownload>()},
    {"XScribe Download", 16, 0, 1, 0, Is<CXScribeDownload>()},
    {"Tr\xE9" "al Realtime", 17, 1, 0, 0, Is<CKRTrealRealtime>()},
    {"Writer Emulator", 18, 1, 0, 0, Is<CKRWriterEmulator>()},
    {"LightSpeed Realtime", 19, 1, 1, 0, Is<CBaronRealtime>()},
    {"Stentura USB Realtime", 20, 1, 0, 1, Is<CStenturaUsbRealtime>()},
    {"RTF Steno File", 22, 0, 0, 0, Is<CRtfStenoFile>()},
    {"Mira USB Realtime", 23, 1, 0, 0, Is<CCybraUsbRealtime>()},
};

TEST(StenoStreamManager, EveryRowOfTheCatalogue)
{
    CStenoStreamManager manager;
    // Both sizes are asserted, so a mismatch stops the test before the loop indexes either table
    // out of range.
    ASSERT_EQ(manager.GetTotalStreams(), 22);
    ASSERT_EQ(std::size(kRows), 22u);
    for (int i = 0; i < 22; ++i) {
        const Row& r = kRows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(manager.GetIndexID(i), r.id);
        EXPECT_EQ(manager.GetName(r.id), r.name);
        EXPECT_EQ(manager.GetID(r.name), r.id);
        EXPECT_EQ(manager.IsRealtime(r.id), r.realtime);
        EXPECT_EQ(manager.IsPortNeeded(r.id), r.port);
        EXPECT_EQ(manager.IsConfigureNeeded(r.id), r.configure);
        EXPECT_EQ(std::string(StenoStreamTypeTable[i].name), r.name);
    }
    // The end row is all zero.
    EXPECT_EQ(StenoStreamTypeTable[22].id, 0);
    EXPECT_EQ(StenoStreamTypeTable[22].flags, 0u);
    EXPECT_EQ(StenoStreamTypeTable[22].name[0], '\0');
}

TEST(StenoStreamManager, EdgeIdsAndNames)
{
    CStenoStreamManager manager;
    EXPECT_EQ(manager.GetIndexID(22), -1);
    EXPECT_EQ(manager.GetIndexID(-1), -1);
    // The argument is an index here: index 21 is the last row, which holds id 23. As an id, 21 is
    // unknown, as the loop below checks.
    EXPECT_EQ(manager.GetIndexID(21), 23);
    // 0 is the id of the end row and must not be found as a type; 21 is the gap and 24 is one past
    // the highest id.
    for (long id : {0L, 21L, -1L, 24L, 100000L}) {
        EXPECT_EQ(manager.GetName(id), "") << id;
        EXPECT_EQ(manager.IsRealtime(id), 0) << id;
        EXPECT_EQ(manager.IsPortNeeded(id), 0) << id;
        EXPECT_EQ(manager.IsConfigureNeeded(id), 0) << id;
        EXPECT_EQ(manager.NewStenoStream(id), nullptr) << id;
    }
    // Names must match exactly: a different case or a trailing blank gives -1.
    EXPECT_EQ(manager.GetID("stentura realtime"), -1);
    EXPECT_EQ(manager.GetID(""), -1);
    EXPECT_EQ(manager.GetID("Stentura Realtime "), -1);
    manager.DeleteStenoStream(nullptr);
    // A copy has nothing of its own to copy.
    CStenoStreamManager copy(manager);
    copy = manager;
    EXPECT_EQ(copy.GetIndexID(0), 2);
}

TEST(StenoStreamManager, NewStenoStreamMakesTheDriverOfEachId)
{
    CStenoStreamManager manager;
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        CStenoStream* source = manager.NewStenoStream(r.id);
        if (!r.isDriver) {
            // Not built here: no source rather than a stand-in.
            EXPECT_EQ(source, nullptr);
            continue;
        }
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(r.isDriver(source));
        // The source must carry the id asked for, since one class can serve two: ids 12 and 19
        // both make a CBaronRealtime.
        EXPECT_EQ(source->GetID(), r.id);
        EXPECT_EQ(source->GetIsRealtime(), r.realtime);
        EXPECT_EQ(source->IsOpen(), 0);
        manager.DeleteStenoStream(source);
    }
}

// A scripted driver put in place of an id for one test.
class ScopedDriver {
public:
    // Replacing returns the former driver, which the destructor puts back, even when an assertion
    // leaves the test early.
    ScopedDriver(long id, CStenoStreamDriver driver) : m_id(id), m_old(StenoStreamReplaceDriver(id, driver)) {}
    ~ScopedDriver() { StenoStreamReplaceDriver(m_id, m_old); }

private:
    long m_id;
    CStenoStreamDriver m_old;
};

// Shared with the source so that the list can still be read after the source is deleted. While it
// is null, sources are made without a shared list.
std::shared_ptr<std::vector<std::string>> g_calls;
int g_configured = 0;

// The caller owns the result and gives it back through DeleteStenoStream.
CStenoStream* MakeLiveScripted(long id)
{
    auto* p = new TStenoStreamClosing<CScriptedStenoStream>(id);
    p->Live();
    if (g_calls)
        p->ShareCalls(g_calls);
    return p;
}

TEST(StenoStreamManager, DeleteStenoStreamClosesAnOpenSource)
{
    ScopedDriver driver(2, {&MakeLiveScripted, nullptr});
    g_calls = std::make_shared<std::vector<std::string>>();
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(2);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetIsRealtime(), 1);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    manager.DeleteStenoStream(source);
    // Copied and reset before the assertions, since a failed ASSERT returns at once and would
    // leave the list set for later tests.
    const auto calls = *g_calls;
    g_calls.reset();
    ASSERT_GE(calls.size(), 2u);
    // The worker closes the stream first; only then does the caller's thread do its last step.
    EXPECT_EQ(calls[calls.size() - 2], "CloseStream@worker");
    EXPECT_EQ(calls.back(), "DoPostThreadEnd@caller");
}

TEST(StenoStreamManager, BaronDownloadAsksForTheSendKeyFirst)
{
    ScopedDriver driver(15, {&MakeLiveScripted, nullptr});
    CScriptedUI ui;
    CUIScope scope(&ui);
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(15);
    ASSERT_NE(source, nullptr);
    // The same factory gave a realtime source for id 2, so the flag follows the id and not the
    // class.
    EXPECT_EQ(source->GetIsRealtime(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              "Press the writer SEND key.\nWait for the message:  SEND WELCOME.\nSelect OK or press ENTER.");
    // The mask leaves only the button choice, so an icon in the type does not matter.
    EXPECT_EQ(ui.Messages()[0].type & MB_TYPEMASK, MB_OK);
    manager.DeleteStenoStream(source);

    // No message for a type whose driver this build does not have.
    ScopedDriver none(15, {});
    ui.Clear();
    EXPECT_EQ(manager.NewStenoStream(15), nullptr);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(StenoStreamManager, ConfigureRunsOnlyTheConfigurableType)
{
    // The two functions add 1 and 100, so the total tells which of them ran.
    ScopedDriver usb(20, {&MakeLiveScripted, [] { ++g_configured; }});
    ScopedDriver serial(2, {&MakeLiveScripted, [] { g_configured += 100; }});
    g_configured = 0;
    CStenoStreamManager manager;
    // Type 2 has a configure function here but its catalogue flag is 0, so the flag decides and
    // the function must not run.
    manager.Configure(2);
    manager.Configure(21);
    EXPECT_EQ(g_configured, 0);
    manager.Configure(20);
    EXPECT_EQ(g_configured, 1);
}

}  // namespace
