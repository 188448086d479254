// The writer file list of the Stentura download.
#include "Gallery.h"

#include "stentura/FileListDlg.h"

namespace {

TESS_GALLERY_MODAL("writer-file-list", {
    CFileListDlg dlg;
    for (const char* line : {"REALTIME.001\t\t12/17/26\t9:05:07\t18432", "DEPO0312.STN\t\t3/12/26\t14:30:55\t204800",
                             "DEPO0313.STN\t\t3/13/26\t9:02:11\t96512", "CLASS-A.STN\t\t3/14/26\t18:45:00\t4096"})
        dlg.m_Lines.Add(line);
    dlg.DoModal();
});

}  // namespace
