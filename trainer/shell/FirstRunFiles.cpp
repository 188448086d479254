#include "FirstRunFiles.h"

#include "TipDlg.h"
#include "afx/file.h"
#include "afx/path.h"
#include "settings/FirstRun.h"
#include "settings/TessalyData.h"

#include <algorithm>
#include <vector>

namespace wrenfield {

CString ShippedFile(const CString& strName)
{
    CTessalyData data(0x2001F);
    return data.GetWrenfieldProgramDir() + "\\" + strName;
}

BOOL CopyShippedFile(const CString& strName, const CString& strTarget)
{
    if (AfxFileExists(strTarget))
        return TRUE;
    std::vector<BYTE> bytes;
    if (!AfxReadWholeFile(ShippedFile(strName), bytes))
        return FALSE;
    if (!TessEnsureFolderOf(strTarget))
        return FALSE;
    return AfxWriteFileAtomic(strTarget, bytes.data(), bytes.size());
}

void PrepareFirstRun()
{
    if (!TessEnsureSuiteFolders(TRUE))
        return;
    // The tips dialog keeps its place in the tips transcript, so the student's own copy is the
    // one it reads and writes.
    const CString tips = CTipDlg::GetTipsPath();
    CopyShippedFile(tips.Mid(std::max(tips.ReverseFind('\\'), tips.ReverseFind('/')) + 1), tips);
}

}  // namespace wrenfield
