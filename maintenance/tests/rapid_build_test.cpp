// Rapid building from a live writer: the writer emulator's strokes through the list view's poll
// into the R-LIFT dialog, the misstroke list, the word lists.
#include "gloss_fixture.h"

#include "ScriptedWriter.h"
#include "build/RapidBuildDlgs.h"
#include "chordpad/ChordpadCtrl.h"
#include "devices/serialports.h"
#include "dialogs/EntriesList.h"

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace {

using gloss::GlossTest;

// Runs step on the next modal dialog that step accepts (true), from a timer of its own, so it
// also reaches a dialog opened from inside another script's step.
void OnNextModal(std::function<bool(CDialog*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step]() {
        CDialog* d = CDialog::GetRunningModal();
        if (d && d->IsWindowVisible() && step(d)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void WriteProfileString(const char* section, const char* entry, const std::string& value) {
    CAppProfile profile;
    profile.SetRegistryKey("Veltrane");
    profile.SetProfileName("Dictionary Maintenance");
    profile.WriteProfileString(section, entry, value.c_str());
}

class RapidBuildTest : public GlossTest {
protected:
    // The program on a dictionary holding "cat", with the writer emulator as its source and a
    // word list in use at its first word.
    bool StartWithEmulator(int timerMs = 20) {
        return StartWith(18, {{"KAT", "cat"}}, "alpha\n\nbeta\r\ngamma\n", timerMs);
    }
    // The program on a dictionary of those entries, with the writer of that type as its source
    // and the word list in use at its first word.
    bool StartWith(int writerType, const std::vector<gloss::Entry>& entries, const std::string& words, int timerMs) {
        gloss::MakeDictionary(Path("d.dct"), entries);
        m_words = Path("words.txt");
        tesstest::WriteFile(m_words, words);
        gloss::WriteProfileInt("Writer", "Type", writerType);
        gloss::WriteProfileInt("DictionaryRapidBuild", "Translation Timer", timerMs);
        WriteProfileString("DictionaryRapidBuild", "LastFilePath", m_words);
        gloss::WriteProfileInt("DictionaryRapidBuild", "WordIndex", 0);
        return StartOn(Path("d.dct"));
    }
    // Writes an outline on the emulator.
    void Write(const char* steno) { view()->m_pRapidBuildStream->AppendSteno(CSteno(CString(steno), 0)); }
    CString EnglishOf(const char* steno) {
        CDictRecord* set = rs();
        const CString index = set->GetCurrentIndex();
        CString out = "<none>";
        if (set->FindSteno(CSteno(CString(steno), 0)) == srchExact) out = set->GetEnglish();
        set->SetCurrentIndex(index);
        return out;
    }
    static bool HasFocus(CWnd* dlg, int id) {
        QWidget* w = dlg->GetDlgItem(id)->GetWidget();
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    std::string m_words;
};

TEST_F(RapidBuildTest, WriterStrokesFillTheFieldsAndAddEntries) {
    ASSERT_TRUE(StartWithEmulator());
    ASSERT_TRUE(Enabled(ID_TOOLS_RLIFT));
    bool ran = false;
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        // The list in use comes back at its word, without a message.
        EXPECT_EQ(dlg->m_strWord, "alpha");
        EXPECT_TRUE(m_ui.Messages().empty());
        EXPECT_EQ(dlg->m_words.GetSize(), 3);

        // Strokes go into the outline field; the Backspace stroke takes the last one off.
        // The user writes once the dialog has come up.
        ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == dlg->GetWidget(); }));
        Write("HRAF/-S");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strSteno == "HRA-F/-S"; })) << dlg->m_strSteno.GetString();
        // Both strokes show: the outline field has a row for each (one row showed the first).
        {
            COleControlSite* site = AfxGetControlSite(dlg->GetDlgItem(IDC_RAPID_STENO));
            auto* ctrl = site ? dynamic_cast<CChordpadCtrl*>(site->GetControl()) : nullptr;
            ASSERT_NE(ctrl, nullptr);
            ctrl->SendMessage(WM_PAINT);
            EXPECT_GE(ctrl->GetVisibleRows(), 3);
        }
        Write("*");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strSteno == "HRA-F"; }));

        // The word command adds the entry and brings the next word.
        Write("*-FPLT");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strWord == "beta"; }));
        EXPECT_EQ(EnglishOf("HRAF"), "alpha");
        EXPECT_TRUE(dlg->m_strSteno.IsEmpty());

        // The outline command adds and keeps the word for another outline.
        Write("PWET/*-RBGS");
        EXPECT_TRUE(gloss::SpinUntil([&] { return EnglishOf("PWET") == "beta"; }));
        EXPECT_EQ(dlg->m_strWord, "beta");
        EXPECT_TRUE(dlg->m_strSteno.IsEmpty());
        EXPECT_TRUE(HasFocus(dlg, IDC_RAPID_STENO));

        // The next-field stroke is Tab in this program's focused window: the focus moves on and
        // nothing is written into the field.
        Write("A*-U");
        EXPECT_TRUE(gloss::SpinUntil([&] { return HasFocus(dlg, IDC_RAPID_CHOOSE); }));
        EXPECT_TRUE(dlg->m_strSteno.IsEmpty());
        // The word command with an empty outline only moves to the next word.
        Write("*-FPLT");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strWord == "gamma"; }));
        // At the last word: told, the word empties, the index stays.
        Write("*-FPLT");
        EXPECT_TRUE(gloss::SpinUntil([&] { return m_ui.LastMessage() == "No more words are in the Lift dictionary file!"; }));
        EXPECT_TRUE(dlg->m_strWord.IsEmpty());
        EXPECT_EQ(dlg->m_nWordIndex, 2);
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT);
    ASSERT_TRUE(ran);
    EXPECT_EQ(rs()->GetRecordCount(), 3);

    // Reopening restores the list at its last word silently.
    m_ui.Clear();
    gloss::ModalScript again({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_strWord, "gamma");
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT);
    EXPECT_EQ(again.Used(), 1u);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(RapidBuildTest, MisstrokeVariantsAreConfirmedFirst) {
    ASSERT_TRUE(StartWithEmulator());
    std::vector<std::string> shown;
    auto fill = [](CDictionaryRapidBuildDlg* dlg, const char* misstroke) {
        dlg->m_strWord = "cats";
        dlg->m_strSteno = "KAT/-S";
        for (CString& field : dlg->m_strMisstroke) field.Empty();
        dlg->m_strMisstroke[0] = misstroke;
        dlg->UpdateData(FALSE);
    };
    int lists = 0;
    auto answerList = [&](int result) {
        OnNextModal([&, result](CDialog* d) {
            auto* list = dynamic_cast<CKREntriesList*>(d);
            if (!list) return false;
            ++lists;
            shown.clear();
            for (int i = 0; i < list->m_List.GetCount(); ++i) {
                CString line;
                list->m_List.GetText(i, line);
                shown.emplace_back(line.GetString());
            }
            if (result == IDOK)
                list->SendMessage(WM_COMMAND, IDOK, 0);
            else
                list->EndDialog(IDCANCEL);
            return true;
        });
    };
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        // Cancelling the list adds nothing, not even the main entry; the fields stay.
        fill(dlg, "-RS");
        answerList(IDCANCEL);
        dlg->OnAdd();
        EXPECT_EQ(lists, 1);
        EXPECT_EQ(rs()->GetRecordCount(), 1);
        EXPECT_EQ(dlg->m_strSteno, "KA-T/-S");
        // Shortest first, equal lengths in the order found (-R, -R -S, -S).
        EXPECT_EQ(shown, (std::vector<std::string>{"KA-RT/-S", "KA-TS/-S", "KA-RTS/-S"}));
        // Confirmed: the variants and then the entry.
        answerList(IDOK);
        dlg->OnAdd();
        EXPECT_EQ(lists, 2);
        EXPECT_EQ(rs()->GetRecordCount(), 5);
        for (const char* v : {"KAT/-S", "KA-RT/-S", "KA-RTS/-S", "KA-TS/-S"}) EXPECT_EQ(EnglishOf(v), "cats") << v;
        // A field past the outline's strokes within the first five is refused.
        fill(dlg, "");
        dlg->m_strMisstroke[2] = "-Z";
        dlg->UpdateData(FALSE);
        dlg->OnAdd();
        EXPECT_EQ(m_ui.LastMessage(), "The misstroke entries are invalid!");
        // More keys than can be listed: told, nothing added, no list.
        fill(dlg, "STKPWHRAO*EUFRPBL");
        dlg->OnAdd();
        EXPECT_EQ(m_ui.LastMessage(), "The misstroke fields hold 17 keys; at most 16 can be listed.");
        EXPECT_EQ(rs()->GetRecordCount(), 5);
        EXPECT_EQ(lists, 2);
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT_SHADOW);
    EXPECT_EQ(script.Used(), 1u);
}

TEST_F(RapidBuildTest, ATimerOfZeroPollsNothing) {
    for (const int ms : {0, 20}) {
        SCOPED_TRACE(ms);
        Stop();
        gloss::ClearProfile();
        m_dir = tesstest::NewDir("gloss");
        ASSERT_TRUE(StartWithEmulator(ms));
        ASSERT_EQ(view()->OpenRapidBuildSource(), 1);
        EXPECT_EQ(view()->m_bRapidBuildTimer, ms > 0 ? TRUE : FALSE);
        Write("KAT");
        gloss::SpinUntil([] { return false; }, 200);
        CStroke s;
        // Unpolled, the stroke is still queued; polled, the view took it.
        EXPECT_EQ(view()->m_pRapidBuildStream->GetStroke(s), ms > 0 ? StenoStreamNotReady : StenoStreamReady);
    }
}

TEST_F(RapidBuildTest, WordLists) {
    ASSERT_TRUE(StartWithEmulator());
    gloss::MakeDictionary(Path("list.dct"), {{"KAT", "cat"}, {"KAT/-Z", "cat"}, {"TKOG", "dog"}, {"A", ""}});
    std::string longLine(1500, 'x');
    longLine.push_back('\n');
    longLine.append(3, 'z');
    tesstest::WriteFile(Path("long.txt"), longLine);
    const struct {
        std::string path;
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {m_words, {"alpha", "beta", "gamma"}, nullptr},
        {Path("list.dct"), {"cat", "cat", "dog"}, nullptr},
        {Path("long.txt"), {std::string(1023, 'x'), "zzz"}, nullptr},
        {Path("missing.txt"), {}, nullptr},
        {Path("missing.dct"), {"kept"}, "The dictionary was not found"},
        {Path("noextension"), {"kept"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_ui.Clear();
        CDictionaryRapidBuildDlg dlg(view(), 0);
        dlg.m_words.Add("kept");
        dlg.LoadWordList(c.path.c_str());
        std::vector<std::string> got;
        for (int i = 0; i < dlg.m_words.GetSize(); ++i) got.emplace_back(dlg.m_words[i].GetString());
        EXPECT_EQ(got, c.words);
        EXPECT_EQ(m_ui.LastMessage(), c.message ? CString(c.message) : CString());
    }
}

}  // namespace

namespace {

TEST_F(RapidBuildTest, StrokesInTheFocusedField) {
    ASSERT_TRUE(StartWithEmulator());
    // The view's next-field stroke is taken before the dialog sees it, even when it is also
    // the word command.
    WriteProfileString("DictionaryRapidBuild", "NextField", "*-FPLT");
    bool ran = false;
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == dlg->GetWidget(); }));
        // A misstroke field takes one stroke; Backspace empties it.
        dlg->m_ctlMisstroke[1].SetFocus();
        ASSERT_TRUE(gloss::SpinUntil([&] { return HasFocus(dlg, IDC_RAPID_MISSTROKE_FIRST + 1); }));
        Write("-S");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strMisstroke[1] == "-S"; }));
        Write("-Z");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strMisstroke[1] == "-Z"; }));
        Write("*");
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strMisstroke[1].IsEmpty(); }));
        // In the word field a stroke does nothing.
        dlg->m_ctlWord.SetFocus();
        ASSERT_TRUE(gloss::SpinUntil([&] { return HasFocus(dlg, IDC_RAPID_WORD); }));
        Write("KAT/*");
        gloss::SpinUntil([] { return false; }, 150);
        EXPECT_EQ(dlg->m_strWord, "alpha");
        EXPECT_TRUE(dlg->m_strSteno.IsEmpty());
        // "*-FPLT" is Tab now: the focus moves on, the word stays.
        Write("*-FPLT");
        EXPECT_TRUE(gloss::SpinUntil([&] { return HasFocus(dlg, IDC_RAPID_STENO); }));
        EXPECT_EQ(dlg->m_strWord, "alpha");
        EXPECT_EQ(rs()->GetRecordCount(), 1);
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT_SHADOW);
    EXPECT_TRUE(ran);
}

TEST_F(RapidBuildTest, OptionsTakeStrokesAtOnce) {
    ASSERT_TRUE(StartWithEmulator());
    bool ran = false;
    auto options = [&](CDialog* d) {
        auto* opt = dynamic_cast<CStenoOptionsDlg*>(d);
        if (!opt) return false;
        ran = true;
        EXPECT_EQ(opt->m_strStroke[2], "A*-U");
        EXPECT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == opt->GetWidget(); }));
        opt->m_ctlStroke[0].SetFocus();
        EXPECT_TRUE(gloss::SpinUntil([&] { return HasFocus(opt, IDC_RAPID_WORD_STROKE); }));
        Write("TKOPB");
        EXPECT_TRUE(gloss::SpinUntil([&] { return opt->m_strStroke[0] == "TKO-PB"; }));
        // OK with blank fields names the first in its order.
        for (CString& s : opt->m_strStroke) s.Empty();
        opt->UpdateData(FALSE);
        opt->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(m_ui.LastMessage(), "The new outline stroke field is blank");
        opt->SendMessage(WM_COMMAND, IDC_RAPID_DEFAULTS, 0);
        EXPECT_EQ(opt->m_strStroke[7], "*");
        opt->EndDialog(IDCANCEL);
        return true;
    };
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == dlg->GetWidget(); }));
        OnNextModal(options);
        dlg->OnOptions();
        // Cancelled: the dialog keeps its strokes; the written one was saved all the same.
        EXPECT_EQ(dlg->m_strWordStroke, "*-FPLT");
        EXPECT_EQ(rapid::ReadStroke(rapid::kWord), "TKO-PB");
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT);
    EXPECT_TRUE(ran);
}

TEST_F(RapidBuildTest, TheSourceDialog) {
    ASSERT_TRUE(StartWithEmulator());
    // Realtime writer types only; the port only for the types that need one; the timer bounded.
    gloss::ModalScript script({
        [&](CDialog* d) {
            auto* dlg = dynamic_cast<CStenoSourceDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            auto* sources = dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_RAPID_SOURCE));
            std::vector<std::string> names;
            for (int i = 0; i < sources->GetCount(); ++i) {
                CString n;
                sources->GetLBText(i, n);
                names.emplace_back(n.GetString());
            }
            EXPECT_EQ(names.size(), 12u);
            EXPECT_EQ(names.front(), "Stentura Realtime");
            EXPECT_EQ(std::count(names.begin(), names.end(), "Stentura Disk"), 0);
            EXPECT_EQ(dlg->m_strSource, "Writer Emulator");
            EXPECT_FALSE(dlg->GetDlgItem(IDC_RAPID_PORT)->IsWindowEnabled());
            sources->SetCurSel(0);
            dlg->SendMessage(WM_COMMAND, static_cast<WPARAM>((CBN_SELCHANGE << 16) | IDC_RAPID_SOURCE),
                             reinterpret_cast<LPARAM>(sources->GetSafeHwnd()));
            EXPECT_TRUE(dlg->GetDlgItem(IDC_RAPID_PORT)->IsWindowEnabled());
            dlg->SetDlgItemText(IDC_RAPID_TIMER, "10001");
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(dlg->IsWindowVisible());  // refused
            dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_RAPID_PORT))->SetCurSel(2);
            dlg->SetDlgItemText(IDC_RAPID_TIMER, "0");
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        },
    });
    Command(ID_TOOLS_RLIFT_SOURCE);
    EXPECT_EQ(script.Used(), 1u);
    CAppProfile* p = AfxGetAppProfile();
    EXPECT_EQ(p->GetProfileInt("Writer", "Type", -1), 2);
    EXPECT_EQ(p->GetProfileInt("Writer", "Port", -1), 3);
    EXPECT_EQ(p->GetProfileInt("DictionaryRapidBuild", "Translation Timer", -1), 0);
}

TEST_F(RapidBuildTest, GoToWord) {
    ASSERT_TRUE(StartWithEmulator());
    CDictionaryRapidBuildDlg rapid(view(), 0);
    for (const char* w : {"alpha", "beta", "gamma"}) rapid.m_words.Add(w);
    rapid.m_nWordIndex = 1;
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CGoToWordDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_ctlList.GetCurSel(), 1);
        const struct {
            const char* typed;
            int row;
            const char* message;
        } searches[] = {
            {"", 1, "Entered word must not be empty!"},
            {"ga", 2, nullptr},
            {"Ga", 2, "Entered word was not found!"},
        };
        for (const auto& s : searches) {
            m_ui.Clear();
            dlg->SetDlgItemText(IDC_RAPID_GOTO_TEXT, s.typed);
            dlg->SendMessage(WM_COMMAND, IDC_RAPID_GOTO_SEARCH, 0);
            EXPECT_EQ(dlg->m_ctlList.GetCurSel(), s.row) << s.typed;
            EXPECT_EQ(m_ui.LastMessage(), s.message ? CString(s.message) : CString()) << s.typed;
        }
        dlg->SetDlgItemText(IDC_RAPID_GOTO_TEXT, "ga");
        dlg->SendMessage(WM_COMMAND, IDC_RAPID_GOTO_SEARCH, 0);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    }});
    rapid.OnGoToWord();
    EXPECT_EQ(script.Used(), 1u);
    EXPECT_EQ(rapid.m_nWordIndex, 2);
    EXPECT_EQ(rapid.m_strWord, "gamma");
}

}  // namespace

namespace {

// Counts the key presses that reach any widget of the program.
struct KeyCounter : QObject {
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
            ++presses;
            key = static_cast<QKeyEvent*>(e)->key();
            target = static_cast<QWidget*>(watched);
        }
        return false;
    }
    int presses = 0;
    int key = 0;
    QWidget* target = nullptr;
};

TEST_F(RapidBuildTest, KeysOnlyWhileTheProgramIsActive) {
    // No timer: the test polls by hand.
    ASSERT_TRUE(StartWithEmulator(0));
    ASSERT_EQ(view()->OpenRapidBuildSource(), 1);
    KeyCounter counter;
    qApp->installEventFilter(&counter);
    CStroke s;

    // No window of ours is active: the stroke is taken and no key goes anywhere.
    QApplication::setActiveWindow(nullptr);
    Write("A*-U");
    view()->PollRapidBuildSource();
    EXPECT_EQ(view()->m_pRapidBuildStream->GetStroke(s), StenoStreamNotReady);
    EXPECT_EQ(counter.presses, 0);

    // The main window active: Tab for its focused widget.
    QWidget* main = frame()->GetWidget();
    main->activateWindow();
    view()->SetFocus();
    ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == main; }));
    counter.presses = 0;
    Write("A*-U");
    view()->PollRapidBuildSource();
    qApp->removeEventFilter(&counter);
    ASSERT_GE(counter.presses, 1);
    EXPECT_EQ(counter.key, Qt::Key_Tab);
    EXPECT_EQ(counter.target->window(), main);
}

}  // namespace

namespace {

// A Gemini PR writer on a pseudo-terminal as COM8; it writes when the test opens its gate.
constexpr int kWriterPort = 8;
const CScriptedWriter::Bytes kKat = {0x80, 0x08, 0x20, 0x00, 0x04, 0x00};        // KA-T
const CScriptedWriter::Bytes kNextWord = {0x80, 0x00, 0x00, 0x32, 0x54, 0x00};  // *-FPLT

struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    // Bytes sent once the gate opens (or after 20 s, for a test that failed before it).
    std::function<CScriptedWriter::Bytes()> Then(CScriptedWriter::Bytes bytes) {
        return [f = opened, bytes] {
            f.wait_for(std::chrono::seconds(20));
            return bytes;
        };
    }
};

class RapidBuildWriterTest : public RapidBuildTest {
protected:
    bool StartWithGemini(int timerMs = 20) {
        gloss::WriteProfileInt("Writer", "Port", kWriterPort);
        gloss::WriteProfileInt("Writer", "PortBaud", 9600);
        return StartWith(11, {{"TKOG", "dog"}}, "alpha\nbeta\ngamma\n", timerMs);
    }
    void TearDown() override {
        RapidBuildTest::TearDown();
        AfxSetCommDevicePath(kWriterPort, "");
    }
    CString Told(size_t i) const { return i < m_ui.Messages().size() ? m_ui.Messages()[i].text : CString(); }
};

// The cable pulled while R-LIFT runs: told once, the source closed; R-LIFT again with the writer
// back on the same port opens it afresh and its strokes make entries.
TEST_F(RapidBuildWriterTest, APulledCableIsToldOnceAndRLiftOpensTheWriterAgain) {
    ASSERT_TRUE(StartWithGemini());
    Gate write, pull;
    auto first = std::make_unique<CScriptedWriter>();
    first->MapToPort(kWriterPort);
    first->SendFrom(write.Then(kKat)).SendFrom(pull.Then({})).HangUp();
    first->Start();
    m_ui.QueueAnswer(IDNO);
    bool ran = false;
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == dlg->GetWidget(); }));
        write.open.set_value();
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strSteno == "KA-T"; })) << dlg->m_strSteno.GetString();
        pull.open.set_value();
        ASSERT_TRUE(gloss::SpinUntil([&] { return !m_ui.Messages().empty(); }));
        EXPECT_NE(Told(0).Find("stopped sending strokes: Communication Port Error"), -1) << Told(0).GetString();
        EXPECT_NE(Told(0).Find("Start the writer again?"), -1) << Told(0).GetString();
        EXPECT_EQ(view()->m_pRapidBuildStream, nullptr);
        EXPECT_FALSE(view()->m_bRapidBuildTimer);
        // Once: nothing more while the dialog stays open.
        gloss::SpinUntil([] { return false; }, 500);
        EXPECT_EQ(m_ui.Messages().size(), 1u);
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(first->Finish()) << first->Failure();

    // The writer is back on COM8.
    Gate again;
    CScriptedWriter back;
    back.MapToPort(kWriterPort);
    back.SendFrom(again.Then(kKat)).Send(kNextWord).Wait(3000);
    back.Start();
    bool reopened = false;
    gloss::ModalScript second({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        reopened = true;
        EXPECT_EQ(dlg->m_strWord, "alpha");
        ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == dlg->GetWidget(); }));
        again.open.set_value();
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strWord == "beta"; })) << dlg->m_strSteno.GetString();
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(EnglishOf("KAT"), "alpha");
    EXPECT_EQ(m_ui.Messages().size(), 1u);
    back.Finish(0);
}

// Yes to the question, with the writer back: the source opens again at once and the dialog goes on
// taking strokes.
TEST_F(RapidBuildWriterTest, StartingTheWriterAgainFromTheQuestion) {
    ASSERT_TRUE(StartWithGemini());
    auto first = std::make_unique<CScriptedWriter>();
    first->MapToPort(kWriterPort);
    Gate pull;
    first->SendFrom(pull.Then({})).HangUp();
    first->Start();
    Gate write;
    std::unique_ptr<CScriptedWriter> back;
    m_ui.QueueAnswer(IDYES);
    bool ran = false;
    gloss::ModalScript script({[&](CDialog* d) {
        auto* dlg = dynamic_cast<CDictionaryRapidBuildDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        ASSERT_TRUE(gloss::SpinUntil([&] { return QApplication::activeWindow() == dlg->GetWidget(); }));
        // The writer comes back on the same port before the user answers.
        pull.open.set_value();
        ASSERT_TRUE(first->Finish());
        back = std::make_unique<CScriptedWriter>();
        back->MapToPort(kWriterPort);
        back->SendFrom(write.Then(kKat)).Wait(3000);
        back->Start();
        ASSERT_TRUE(gloss::SpinUntil([&] { return !m_ui.Messages().empty(); }));
        ASSERT_TRUE(gloss::SpinUntil([&] { return view()->m_pRapidBuildStream != nullptr; }));
        EXPECT_TRUE(view()->m_bRapidBuildTimer);
        write.open.set_value();
        EXPECT_TRUE(gloss::SpinUntil([&] { return dlg->m_strSteno == "KA-T"; })) << dlg->m_strSteno.GetString();
        EXPECT_EQ(m_ui.Messages().size(), 1u);
        dlg->EndDialog(IDCANCEL);
    }});
    Command(ID_TOOLS_RLIFT);
    ASSERT_TRUE(ran);
    if (back)
        back->Finish(0);
}

// A source that ended while nothing polled it (a timer of 0) is not reused as if it ran: R-LIFT
// tells and, answered No, opens no dialog.
TEST_F(RapidBuildWriterTest, RLiftDoesNotReuseASourceThatEnded) {
    ASSERT_TRUE(StartWithGemini(0));
    CScriptedWriter first;
    first.MapToPort(kWriterPort);
    first.Wait(200).HangUp();
    first.Start();
    ASSERT_EQ(view()->OpenRapidBuildSource(), 1);
    ASSERT_TRUE(first.Finish());
    CStenoStream* stream = view()->m_pRapidBuildStream;
    // Ended: no stroke will come (the writer sent none, so nothing queued is taken here).
    ASSERT_TRUE(gloss::SpinUntil([&] {
        CStroke none;
        return stream->GetStroke(none) == StenoStreamEndOfFile;
    }));
    EXPECT_EQ(stream->GetLastStenoStreamError(), StenoStreamPortError);
    // IsOpen stays set until Close: it is not what tells.
    EXPECT_TRUE(stream->IsOpen());
    m_ui.QueueAnswer(IDNO);
    gloss::ModalScript none({[&](CDialog* d) { d->EndDialog(IDCANCEL); }});
    Command(ID_TOOLS_RLIFT);
    EXPECT_EQ(none.Used(), 0u);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(Told(0).Find("stopped sending strokes"), -1) << Told(0).GetString();
    EXPECT_EQ(view()->m_pRapidBuildStream, nullptr);
}

}  // namespace

namespace {

class HostileRapidBuild : public RapidBuildTest {};

// A word list of any bytes: every word a line's first 1023 characters, no NUL, nothing empty.
TEST_F(HostileRapidBuild, WordListOfAnyBytes) {
    ASSERT_TRUE(StartWithEmulator(0));
    std::string bytes;
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int r = static_cast<int>((seed >> 16) % 300);
        bytes.push_back(r < 3 ? '\n' : r < 5 ? '\r' : r < 8 ? '\0' : static_cast<char>(seed >> 8));
    }
    bytes.push_back('\n');
    bytes.append(5000, 'q');  // a last line without an end, longer than a word
    tesstest::WriteFile(Path("noise.txt"), bytes);
    CDictionaryRapidBuildDlg dlg(view(), 0);
    dlg.LoadWordList(Path("noise.txt").c_str());
    ASSERT_GT(dlg.m_words.GetSize(), 0);
    for (int i = 0; i < dlg.m_words.GetSize(); ++i) {
        const CString& w = dlg.m_words[i];
        ASSERT_GT(w.GetLength(), 0);
        ASSERT_LE(w.GetLength(), 1023);
        ASSERT_EQ(std::strlen(w.GetString()), static_cast<size_t>(w.GetLength()));
    }
    EXPECT_EQ(dlg.m_words[dlg.m_words.GetSize() - 1], CString(std::string(1023, 'q').c_str()));
}

}  // namespace
