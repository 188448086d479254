/*
 * Checks the Merit job dialog, realtime source and download, the last two against a writer
 * scripted on a pseudo-terminal. A serial test first lays down what the writer expects and
 * answers, then starts it, opens the source and compares the strokes that come out. Where Open
 * asks for a job, a timer queued beforehand fills in the dialog, because Open waits until it is
 * closed. Finish comes last and tells whether the script was followed to its end.
 */
#include "PtyWriterSupport.h"

#include "merit/MeritDrivers.h"

#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <mutex>

using namespace ptywriter;
using Bytes = CScriptedWriter::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

QWidget* Item(CWnd* dlg, int id)
{
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

// Types the job into the running job choice and presses OK.
void ChooseJob(const char* job)
{
    // The zero timer fires only once an event loop runs, here the dialog's own, so it must be
    // queued before the call that opens the dialog. The pointer is captured, not the text, so job
    // has to live until then; a literal does.
    QTimer::singleShot(0, qApp, [job] {
        CDialog* d = CDialog::GetRunningModal();
        ASSERT_NE(d, nullptr);
        qobject_cast<QLineEdit*>(Item(d, IDC_MERIT_JOB))->setText(job);
        qobject_cast<QAbstractButton*>(Item(d, IDOK))->click();
    });
}

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

} // namespace

TEST(MeritFileDlg, ProposesTheLastJobAndRefusesOthers)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    struct Case {
        const char* typed;
        bool taken;
    } const cases[] = {{"0", false}, {"4", false}, {"2", true}, {"3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A message left by the case before would make a later refusal look announced.
        ui.Clear();
        CKRMeritFileDlg dlg;
        dlg.SetJobCount(3);
        EXPECT_EQ(dlg.m_strPrompt, "There are 3 job(s) on this disk.  Which one do you want to download?");
        QString proposed;
        bool stillOpen = false;
        QTimer::singleShot(0, qApp, [&] {
            CDialog* d = CDialog::GetRunningModal();
            auto* edit = qobject_cast<QLineEdit*>(Item(d, IDC_MERIT_JOB));
            proposed = edit->text();
            edit->setText(c.typed);
            qobject_cast<QAbstractButton*>(Item(d, IDOK))->click();
            // A refusal shows as two things together: the same dialog still runs after OK and a
            // message was given. With 3 jobs, "0" and "4" end here, and the dialog is then
            // cancelled, since DoModal would otherwise go on waiting.
            stillOpen = CDialog::GetRunningModal() == d && !ui.Messages().empty();
            if (stillOpen)
                d->EndDialog(IDCANCEL);
        });
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(proposed, "3");
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
        EXPECT_EQ(stillOpen, !c.taken);
        if (c.taken) {
            EXPECT_EQ(dlg.m_nJob, std::stoi(c.typed));
        }
    }
}

TEST(MeritRealtime, RecordsInPieces)
{
    WriterOnPort w;
    // The first record, 00 80 00 00, is cut in half by the 300 ms pause; its other half comes in
    // one piece with the second, 00 00 00 01. The driver has to hold the half over the pause to
    // keep the records aligned.
    w.writer.Expect(Text("RTON\r"))
        .Send({'\r'})
        .Send({0x00, 0x80})
        .Wait(300)
        .Send({0x00, 0x00, 0x00, 0x00, 0x00, 0x01})
        .Expect(Text("RTOFF\r"), 10000)
        .Send({'\r'});
    w.writer.Start();
    SourcePtr source = NewSource(13);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const auto strokes = Take(*source, 2, nullptr, 5000);
    ASSERT_EQ(strokes.size(), 2u);
    // Bit 7 of record byte 1 is bit 0 of key byte 0; bit 0 of byte 3 is key bit 23.
    EXPECT_EQ(strokes[0].GetUINT() & 0xFFFFFF, 0x000001u);
    EXPECT_EQ(strokes[1].GetUINT() & 0xFFFFFF, 0x800000u);
    source->Close();
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
}

TEST(MeritRealtime, SilentWriterFailsTheOpen)
{
    WriterOnPort w;
    // The command is taken but no carriage return comes back, so Open has to give up by itself.
    w.writer.Expect(Text("RTON\r"));
    w.writer.Start();
    SourcePtr source = NewSource(13);
    EXPECT_EQ(source->Open(), StenoStreamInitError);
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
}

// A job chosen, positioned with 100 ms between the bytes, read with a flow byte after every 150
// records up to the all-keys record, which is not delivered.
TEST(MeritDownload, JobReadToTheAllKeysRecord)
{
    WriterOnPort w;
    Bytes records;
    for (int i = 0; i < CKRMeritDownload::kRecordsPerFlow; ++i)
        records.insert(records.end(), {0x00, 0x80, 0x00, 0x00});
    std::vector<Clock::time_point> posTimes;
    std::mutex m;
    w.writer.Expect(Text("\rF1"))
        .Send({'1'})
        .Expect(Text("JOBS\r"))
        .Send({'\r', 9})
        .Serve(
            [&](const Bytes& in) {
                CScriptedWriter::Reply r;
                std::lock_guard<std::mutex> lock(m);
                // Unconsumed bytes are handed in again with the new ones, so posTimes.size() tells
                // how many already have a time. With 3 noted and 4 in the buffer, only the fourth
                // is stamped.
                for (size_t i = posTimes.size(); i < in.size(); ++i)
                    posTimes.push_back(Clock::now());
                if (in.size() < 7)
                    return r;
                r.consumed = 7;
                if (Bytes(in.begin(), in.begin() + 7) != Text("POS007\r"))
                    r.failure = "not POS007: " + CScriptedWriter::Hex(in);
                r.send = {'\r', 26};
                r.done = true;
                return r;
            },
            15000)
        .Expect(Text("FU"), 8000)
        .Send(records)
        .Expect(Text("U"), 8000)
        .Send({0x00, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
    w.writer.Start();
    CScriptedUI ui;
    CUIScope scope(&ui);
    SourcePtr source = NewSource(14);
    ASSERT_TRUE(source);
    ChooseJob("7");
    ASSERT_EQ(source->Open(), StenoStreamReady);
    EXPECT_EQ(dynamic_cast<CKRMeritDownload*>(source.get())->GetJob(), 7);
    bool ended = false;
    const auto strokes = Take(*source, 500, &ended, 30000);
    EXPECT_TRUE(ended);
    // 150 records before the second flow byte and one after it; the all-keys record only ends the
    // job.
    ASSERT_EQ(strokes.size(), 151u);
    EXPECT_EQ(strokes[149].GetUINT() & 0xFFFFFF, 0x000001u);
    // 0x80 in record byte 2 is key bit 8.
    EXPECT_EQ(strokes[150].GetUINT() & 0xFFFFFF, 0x000100u);
    source->Close();
    EXPECT_TRUE(w.writer.Finish(40000)) << w.writer.Failure();
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(posTimes.size(), 7u);
    for (size_t i = 1; i < posTimes.size(); ++i)
        EXPECT_GE(posTimes[i] - posTimes[i - 1], std::chrono::milliseconds(90)) << i;
}

