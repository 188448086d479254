#pragma once
// The maintenance program started in-process on the offscreen platform, on dictionary files of
// the test's own, with a scripted user-interface service that answers and records messages.
#include <gtest/gtest.h>

#include "GlossaristApp.h"
#include "GlossaristDoc.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "MainFrm.h"
#include "afx/registry.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gloss {

// One entry of a fixture dictionary.
struct Entry {
    const char* steno;
    const char* english;
    unsigned short flags = 0;
    int modifiedDay = 1;    // days after 1 January 2020
    int tranCount = 0;
    int createdDay = 1;
    int translatedDay = 0;  // 0: never translated
};

inline CTime32 DayTime(int day) { return CTime32(2020, 1, 1, 0, 0, 0, -1) + static_cast<LONG>(day) * 86400; }

// Writes a dictionary file through the dictionary library; marked flags are kept.
inline void MakeDictionary(const std::string& path, const std::vector<Entry>& entries) {
    CDictionary db;
    db.Create(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    for (const Entry& e : entries) {
        const CTime32 translated = e.translatedDay > 0 ? DayTime(e.translatedDay) : CTime32(-1);
        rs->AddEntry(CSteno(CString(e.steno), 0), e.english, CTranFlags(e.flags), DayTime(e.modifiedDay), dupReplace,
                     e.tranCount, DayTime(e.createdDay), translated);
        if (e.flags & CTranFlags::flagMarked) {
            rs->FindSteno(CSteno(CString(e.steno), 0));
            rs->Edit();
            rs->SetFlags(CTranFlags(e.flags));
            rs->Update();
        }
    }
    db.CloseDictRecord(rs);
    db.Close();
}

// A dictionary of n entries "W0000" ... with one-stroke outlines in steno order of the index.
inline std::vector<Entry> NumberedEntries(int n) {
    static std::vector<std::string> storage;
    std::vector<Entry> out;
    storage.clear();
    storage.reserve(static_cast<size_t>(n) * 2);
    const char* const left[] = {"S", "T", "K", "P", "W", "H", "R", "ST", "SK", "SP", "SW", "SH", "SR", "TK", "TP",
                                "TW", "TH", "TR", "KP", "KW", "KH", "KR", "PW", "PH", "PR", "WH", "WR", "HR"};
    const char* const vowels[] = {"A", "O", "E", "U", "AO", "AE", "AU", "OE", "OU", "EU"};
    for (int i = 0; i < n; ++i) {
        char english[16];
        std::snprintf(english, sizeof english, "W%04d", i);
        const int l = i % 28, v = (i / 28) % 10, r = i / 280;
        std::string steno = std::string(left[l]) + vowels[v];
        const char* const right[] = {"", "F", "R", "P", "B", "L", "G", "T", "S", "D", "Z"};
        steno += right[r % 11];
        storage.push_back(steno);
        storage.push_back(english);
    }
    for (int i = 0; i < n; ++i)
        out.push_back({storage[static_cast<size_t>(2 * i)].c_str(), storage[static_cast<size_t>(2 * i + 1)].c_str(), 0,
                       1 + i, i, 1 + i, 1 + i});
    return out;
}

inline bool SpinUntil(const std::function<bool()>& pred, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs steps on the next modal dialog once it runs.
inline void DriveModal(std::function<void(CDialog*)> steps) {
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

// Runs one step on each modal dialog as it comes up, in order, while the object lives (steps
// left over stay unused).
class ModalScript {
public:
    explicit ModalScript(std::vector<std::function<void(CDialog*)>> steps) : m_steps(std::move(steps)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            if (m_next >= m_steps.size()) return;
            CDialog* dlg = CDialog::GetRunningModal();
            // A dialog that has ended is hidden until its loop returns.
            if (dlg == nullptr || !dlg->IsWindowVisible()) return;
            m_steps[m_next++](dlg);
        });
        m_timer.start();
    }
    size_t Used() const { return m_next; }

private:
    std::vector<std::function<void(CDialog*)>> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};

inline void ClearProfile() {
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Dictionary Maintenance");
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Tessaly");
}

inline void WriteProfileInt(const char* section, const char* entry, int value) {
    CAppProfile profile;
    profile.SetRegistryKey("Veltrane");
    profile.SetProfileName("Dictionary Maintenance");
    profile.WriteProfileInt(section, entry, value);
}

class GlossTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        m_dir = tesstest::NewDir("gloss");
    }
    void TearDown() override { Stop(); }

    std::string Path(const char* name) const { return m_dir + "/" + name; }

    // Starts the program with these arguments (after the program name). FALSE when InitInstance
    // failed.
    bool Start(const std::vector<std::string>& args) {
        m_args = {"Glossarist"};
        m_args.insert(m_args.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : m_args) argv.push_back(a.data());
        m_app = std::make_unique<CGlossaristApp>();
        m_app->SetCommandLineArgs(static_cast<int>(argv.size()), argv.data());
        m_started = m_app->InitInstance() != FALSE;
        if (!m_started) return false;
        QApplication::processEvents();
        return frame() && view();
    }
    bool StartOn(const std::string& path, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{path};
        args.insert(args.end(), extra.begin(), extra.end());
        return Start(args);
    }
    void Stop() {
        if (m_app) {
            if (m_app->m_pMainWnd) m_app->m_pMainWnd->DestroyWindow();
            QApplication::processEvents();
            m_app->ExitInstance();
            m_app.reset();
        }
    }

    CMainFrame* frame() const { return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr; }
    CGlossaristView* view() const {
        return frame() ? dynamic_cast<CGlossaristView*>(frame()->GetActiveView()) : nullptr;
    }
    CGlossaristDoc* doc() const { return view() ? view()->GetDocument() : nullptr; }
    CDictRecord* rs() const { return doc() ? doc()->m_pDictRecord : nullptr; }

    // Paints the view now (the grid lays out its page while painting).
    void Paint() {
        view()->GetWidget()->repaint();
        QApplication::processEvents();
    }
    // A menu command, then what it posted (as the event loop would run it).
    void Command(UINT id) {
        frame()->SendMessage(WM_COMMAND, id, 0);
        QApplication::processEvents();
    }
    // A dialog command whose dialog (of class D) the setup fills before its OK.
    template <class D>
    void RunDialog(UINT id, std::function<void(D&)> setup) {
        DriveModal([setup](CDialog* d) {
            auto* dlg = dynamic_cast<D*>(d);
            ASSERT_NE(dlg, nullptr);
            setup(*dlg);
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(id);
    }
    // An open through the framework (recent files, the shell, dropped files).
    bool Open(const std::string& path) {
        const bool opened = m_app->OpenDocumentFile(path.c_str()) != nullptr;
        QApplication::processEvents();
        return opened;
    }
    // Whether a command's menu item would be enabled now.
    bool Enabled(UINT id) {
        struct State : CCmdUI {
            void Enable(BOOL on) override {
                CCmdUI::Enable(on);
                enabled = on != FALSE;
            }
            void SetCheck(int n) override { checked = n != 0; }
            void SetText(LPCTSTR t) override { text = t; }
            bool enabled = true, checked = false;
            CString text;
        } state;
        state.m_nID = id;
        state.DoUpdate(frame(), TRUE);
        m_lastChecked = state.checked;
        m_lastText = state.text;
        return state.enabled;
    }
    bool Checked(UINT id) {
        Enabled(id);
        return m_lastChecked;
    }
    CString MenuText(UINT id) {
        Enabled(id);
        return m_lastText;
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        QWidget* w = view()->GetWidget();
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
    // A press on page row i (0 the top row) of the grid.
    void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* w = view()->GetWidget();
        const int y = view()->m_nHeaderHeight + 3 + row * view()->m_nRowHeight + view()->m_nRowHeight / 2;
        const QPointF local(40, y);
        QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), button, button, mods);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), button, Qt::NoButton, mods);
        QApplication::sendEvent(w, &release);
    }

    // The English text of the entry on page row i.
    CString RowText(int row) {
        CDictRecord* set = rs();
        if (set == nullptr || view()->m_varTop.vt == VT_EMPTY) return "<none>";
        set->SetBookmark(view()->m_varTop);
        if (row > 0) set->Move(row);
        return set->IsEOF() ? CString("<eof>") : set->GetEnglish();
    }
    CString TopText() { return RowText(0); }
    CString SelectedText() { return RowText(view()->m_nSel); }
    CTranFlags FlagsOf(const char* english) {
        CDictRecord* set = rs();
        const CString index = set->GetCurrentIndex();
        set->SetCurrentIndex(CDictRecord::m_strIndEnglish);
        CTranFlags flags;
        if (set->FindEnglish(english) == srchExact) flags = set->GetFlags();
        set->SetCurrentIndex(index);
        return flags;
    }
    CString StatusText() { return frame()->m_wndStatusBar.GetPaneText(0); }

    CScriptedUI m_ui;
    CUIScope m_uiScope{&m_ui};
    std::string m_dir;
    std::vector<std::string> m_args;
    std::unique_ptr<CGlossaristApp> m_app;
    bool m_started = false;
    bool m_lastChecked = false;
    CString m_lastText;
};

}  // namespace gloss
