#pragma once
// The trainer started in-process on the offscreen platform, on lesson files of the test's own,
// with a scripted user-interface service and a recording shell.
#include <gtest/gtest.h>

#include "CorvanaStenoView.h"
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "PracticeStenoView.h"
#include "RavelinApp.h"
#include "SampleLesson.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldRes.h"
#include "afx/profile.h"
#include "afx/registry.h"
#include "tess_test.h"
#include "ui/shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wren {

// The trainer's profile, as the program reads it.
struct Profile : CAppProfile
{
    Profile()
    {
        SetRegistryKey("Veltrane");
        SetProfileName("Wrenfield");
    }
};

inline bool SpinUntil(const std::function<bool()>& pred, int limitMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class WrenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Wrenfield");
        m_dir = tesstest::NewDir("wren");
        // The program's shipped files (the Daily Pointers copied into the lessons folder at the
        // start, which would open over every start; the quick start guide) come from a folder
        // of the test's own, empty unless a test puts them there.
        m_shipped = tesstest::NewDir("wren-shipped");
        CRegKey key;
        key.Create(HKEY_CURRENT_USER, "Software\\Veltrane\\Tessaly");
        key.SetStringValue("Wrenfield ProgramDir", m_shipped.c_str());
    }
    void TearDown() override { Stop(); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // A lesson of a few words at dir/name.
    std::string Lesson(const std::string& name, const char* text = "The cat sat on the mat.")
    {
        const std::string path = Path(name);
        EXPECT_TRUE(WriteSampleLesson(CString(path.c_str()), {CString(text)})) << path;
        return path;
    }

    bool Start(const std::vector<std::string>& args = {})
    {
        m_args = {"Wrenfield"};
        m_args.insert(m_args.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : m_args)
            argv.push_back(a.data());
        m_app = std::make_unique<CRavelinApp>();
        m_app->SetCommandLineArgs(static_cast<int>(argv.size()), argv.data());
        if (!m_app->InitInstance())
            return false;
        QApplication::processEvents();
        return frame() != nullptr;
    }
    void Stop()
    {
        if (m_app) {
            if (m_app->m_pMainWnd)
                m_app->m_pMainWnd->DestroyWindow();
            QApplication::processEvents();
            m_app->ExitInstance();
            m_app.reset();
        }
    }

    CMainFrame* frame() const { return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr; }
    CHalvetteDoc* doc() const { return frame() ? frame()->GetHalvetteDoc() : nullptr; }
    CString OpenedName() const { return doc() ? doc()->GetPathNameShort() : CString(); }
    CString Title() const { return FromQtTitle(); }
    CString FromQtTitle() const
    {
        return frame() && frame()->GetWidget() ? CString(frame()->GetWidget()->windowTitle().toLatin1().constData())
                                               : CString();
    }

    // A menu command, then what it posted.
    void Command(UINT id)
    {
        frame()->SendMessage(WM_COMMAND, id, 0);
        QApplication::processEvents();
    }
    struct UpdateState
    {
        bool enabled = true, checked = false;
        CString text;
    };
    UpdateState Update(UINT id)
    {
        struct State : CCmdUI
        {
            void Enable(BOOL on) override
            {
                CCmdUI::Enable(on);
                s.enabled = on != FALSE;
            }
            void SetCheck(int n) override { s.checked = n != 0; }
            void SetText(LPCTSTR t) override { s.text = t; }
            UpdateState s;
        } state;
        state.m_nID = id;
        state.DoUpdate(frame(), TRUE);
        return state.s;
    }
    // A key pressed in a widget, as the user types it.
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }

    CScriptedUI m_ui;
    CUIScope m_uiScope{&m_ui};
    CRecordingShell m_shell;
    CRecordingShellScope m_shellScope{&m_shell};
    std::string m_dir;
    std::string m_shipped;
    std::vector<std::string> m_args;
    std::unique_ptr<CRavelinApp> m_app;
};

}  // namespace wren
