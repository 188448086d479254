#include "CorvanaStenoView.h"

#include "afx/profile.h"
#include "settings/TessalyData.h"
#include "ui/shell.h"

IMPLEMENT_DYNCREATE(CCorvanaStenoView, CTranscriptRawStenoView)

namespace {
const char* const kSection = "StenoWindow";
}

CCorvanaStenoView::CCorvanaStenoView()
{
    m_bShowExportMessage = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "Show Export Message", 1));
    m_bPlayExportSound = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "Play Export Sound", 1));
}

CCorvanaStenoView::~CCorvanaStenoView() = default;

void CCorvanaStenoView::SaveExportFlags()
{
    AfxGetAppProfile()->WriteProfileInt(kSection, "Show Export Message", m_bShowExportMessage);
    AfxGetAppProfile()->WriteProfileInt(kSection, "Play Export Sound", m_bPlayExportSound);
}

void CCorvanaStenoView::ToggleShowExportMessage()
{
    m_bShowExportMessage = m_bShowExportMessage ? 0 : 1;
    SaveExportFlags();
}

void CCorvanaStenoView::TogglePlayExportSound()
{
    m_bPlayExportSound = m_bPlayExportSound ? 0 : 1;
    SaveExportFlags();
}

void CCorvanaStenoView::OpenExportFolder()
{
    CString folder;
    {
        CTessalyData data(0x2001F);
        folder = data.GetWrenfieldTranscriptDir();
    }
    ShellExecute(GetSafeHwnd(), "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}
