/*
 * Walks the open dictionary from its first entry to its last and turns it into comma-separated
 * text or clipboard text, and hands RTF output to CRtfDictViewExport. The two text commands ask
 * their dialog, then build one line at a time from the recordset's current entry. That recordset
 * is the view's own, so a walk moves it away from the entry it stood on. The table at the end
 * binds the three commands to their ids.
 */
#include "io/Exports.h"

#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "io/ExportDialogs.h"
#include "io/RtfDictViewExport.h"
#include "settings/TessalyData.h"
#include "ui/clipboard.h"

#include <cstring>
#include <string>

namespace {

const char* const kSection = "MainView";

// The field say "hi" comes out as "say ""hi""". bLeadingQuote puts a single quote just inside the
// opening double quote, so -G becomes "'-G".
void AppendQuoted(std::string& out, std::string_view field, bool bLeadingQuote) {
    out += '"';
    if (bLeadingQuote) out += '\'';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

CString GlossaristAsciiLine(CDictRecord& rs, BOOL bTranCount) {
    const CString english = rs.GetEnglish();
    const CString steno = rs.GetSteno().GetStrDisplay(0);
    std::string line;
    line.reserve(static_cast<std::size_t>(english.GetLength() + steno.GetLength()) + 16);
    AppendQuoted(line, english.view(), false);
    line += ',';
    // The IsEmpty test comes first because an empty outline has no character 0 to look at.
    AppendQuoted(line, steno.view(), !steno.IsEmpty() && steno[0] == '-');
    if (bTranCount) {
        char count[16];
        std::snprintf(count, sizeof count, ",%d", rs.GetTranCount());
        line += count;
    }
    line += "\r\n";
    return CString(std::string_view(line));
}

CString GlossaristClipboardLine(CDictRecord& rs, int nOrder, short nLayout) {
    const CString steno = rs.GetSteno().GetStrClipboard(nLayout);
    const CString english = rs.GetEnglish();
    return (nOrder == 1 ? english + " __ " + steno : steno + " __ " + english) + "\n";
}

void GlossaristOnExportAscii(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    if (rs == nullptr) return;
    CAsciiExportDlg dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        "Comma Separated Value Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", &view);
    // The stored choice of an earlier export is the box's starting state; the new choice is stored
    // once the file could be opened.
    dlg.m_bTranCount = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "ExportTranCount", 0)) != 0;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    CAtomicFile file;
    CFileException openError;
    // Opened before the view or the recordset is touched, so a refusal here leaves both as they
    // were.
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &openError)) {
        CString message;
        message.Format("%s could not be created, so nothing was exported.", path.GetString());
        AfxMessageBox(message, MB_ICONSTOP);
        return;
    }
    CString problem;
    {
        CWaitCursor wait;
        AfxGetAppProfile()->WriteProfileInt(kSection, "ExportTranCount", dlg.m_bTranCount);
        view.m_nSel = 0;
        view.m_pSet = rs;
        try {
            // A bookmark needs a current entry, hence the test. It is taken before MoveFirst,
            // which moves the recordset that the view shares.
            if (!rs->IsEOF() && !rs->IsBOF()) {
                view.m_varTop = rs->GetBookmark();
                view.m_nTopRow = static_cast<int>(rs->GetEntryNumber(FALSE));
            }
            std::string block;
            // Lines collect until the block holds 65,536 bytes and then go out in one write. The
            // reserve of 131,072 leaves room for the line that crosses the mark.
            block.reserve(1 << 17);
            rs->MoveFirst();
            while (!rs->IsEOF()) {
                block += GlossaristAsciiLine(*rs, dlg.m_bTranCount).view();
                if (block.size() >= (1 << 16)) {
                    file.Write(block.data(), static_cast<UINT>(block.size()));
                    block.clear();
                }
                rs->MoveNext();
            }
            file.Write(block.data(), static_cast<UINT>(block.size()));
            // Reached only after the whole walk was read and written. An exception skips Commit,
            // and the messages below count on the old file being left alone then.
            file.Commit();
        } catch (const CFileException& e) {
            problem.Format("The ASCII export could not write %s (%s). A file that was there before is unchanged.",
                           path.GetString(), e.GetErrorMessage().GetString());
        } catch (const CDaoException& e) {
            problem.Format("The ASCII export stopped: %s A file that was there before is unchanged.",
                           e.GetErrorMessage().GetString());
        }
        view.Invalidate(FALSE);
    }
    if (!problem.IsEmpty()) AfxMessageBox(problem, MB_ICONSTOP);
}

void GlossaristOnExportClipboard(CGlossaristView& view) {
    if (!OpenClipboard(view.GetSafeHwnd())) {
        AfxMessageBox("Cannot open the Clipboard");
        return;
    }
    // The clipboard is open from here on, so each way out has to close it. EmptyClipboard also
    // makes the view's window the owner, which SetClipboardData needs.
    if (!EmptyClipboard()) {
        AfxMessageBox("Cannot empty the Clipboard");
        CloseClipboard();
        return;
    }
    CClipboardExportDlg dlg(&view);
    if (dlg.DoModal() != IDOK) {
        CloseClipboard();
        return;
    }
    std::string text;
    {
        CWaitCursor wait;
        CDictRecord* rs = view.GetDictRecord();
        if (rs != nullptr && !rs->IsEmpty()) {
            try {
                rs->MoveFirst();
                while (!rs->IsEOF()) {
                    text += GlossaristClipboardLine(*rs, dlg.m_nOrder, view.m_nStenoLayout).view();
                    rs->MoveNext();
                }
            } catch (const CDaoException&) {
                // The lines gathered so far are used.
            }
        }
    }
    // CF_TEXT wants a movable block that ends in a zero byte, hence size() + 1; with no entries
    // the block is that one byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    if (block != nullptr) {
        auto* p = static_cast<char*>(GlobalLock(block));
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (block != nullptr && SetClipboardData(CF_TEXT, block) != nullptr) {
        // The system owns the block now, so it must not be freed here. On the failure path below
        // it still belongs to this function.
        CloseClipboard();
        return;
    }
    CString message;
    message.Format("Unable to set Clipboard data, error: %d", static_cast<int>(GetLastError()));
    AfxMessageBox(message);
    CloseClipboard();
    if (block != nullptr) GlobalFree(block);
}

void GlossaristOnExportRtf(CGlossaristView& view) {
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    CFileDialog dlg(FALSE, "rtf", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "Rich Text Files (*.rtf)|*.rtf||",
                    &view);
    // lpstrInitialDir holds just a pointer, so folder has to stay alive until DoModal returns.
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK) return;
    CRtfDictViewExport exporter(&view);
    exporter.ExportToFile(dlg.GetPathName());
    view.Invalidate(FALSE);
}

namespace {

const CGlossaristCommandRegistration g_exports{
    {ID_FILE_EXPORT_ASCII, &GlossaristOnExportAscii, nullptr},
    {ID_FILE_EXPORT_CLIPBOARD, &GlossaristOnExportClipboard, nullptr},
    {ID_FILE_EXPORT_RTF, &GlossaristOnExportRtf, nullptr},
};

}  // namespace
