// The glossary command: the frame makes the dialog the first time and shows it every time; the
// frame destroys it when it closes.
#include "GlossaryDlg.h"
#include "MainFrm.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"

namespace {

void OnGlossary(wrenfield::CMainFrame& frame)
{
    if (frame.m_pGlossaryDlg == nullptr) {
        auto* dlg = new CGlossaryDlg(&frame);
        if (!dlg->Create(&frame)) {
            delete dlg;
            return;
        }
        frame.m_pGlossaryDlg = dlg;
    }
    if (auto* dlg = dynamic_cast<CGlossaryDlg*>(frame.m_pGlossaryDlg))
        dlg->Show();
}

const CWrenfieldCommandRegistration g_glossary{{ID_TOOLS_GLOSSARY, &OnGlossary, {}}};

}  // namespace
