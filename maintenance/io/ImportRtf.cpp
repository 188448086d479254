/*
 * Reads an RTF dictionary into the recordset inside one database transaction and words the account
 * of what happened. The command opens the file and calls GlossaristImportRtf, which checks the
 * first bytes, begins the transaction and lets a CRtfParser drive a CRtfDictClient that writes the
 * entries. The parser's return code and the client's tally then decide between undoing and
 * committing. A cancel, a failure or a file without steno groups is undone; a damaged file keeps
 * the entries read before the damage. The text helpers at the top turn the tally into sentences.
 */
#include "io/ImportRtf.h"

#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "LongRun.h"
#include "database/DictDates.h"
#include "settings/TessalyData.h"

#include <optional>

namespace {

// The first bytes of the file (after a byte-order mark and white space) are "{\rtf".
bool LooksLikeRtf(CFile& file) {
    // 64 bytes are enough for the mark, some white space and the five characters looked for; a
    // longer run of white space makes the answer false.
    char head[64] = {};
    UINT n = 0;
    try {
        n = file.Read(head, sizeof head);
        // The parser reads the same file object later and has to start at its first byte again.
        file.SeekToBegin();
    } catch (const CException&) {
        return false;
    }
    UINT i = 0;
    if (n >= 3 && static_cast<unsigned char>(head[0]) == 0xEF && static_cast<unsigned char>(head[1]) == 0xBB &&
        static_cast<unsigned char>(head[2]) == 0xBF)
        i = 3;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    // i does not pass n, so the unsigned difference cannot wrap. For a byte-order mark, CR LF and
    // "{\rtf1", i is 5 and the five bytes from head + 5 are compared.
    return n - i >= 5 && std::string_view(head + i, 5) == "{\\rtf";
}

// The line break goes before a line and not after it, so the finished text has none at its end.
void AddLine(CString& text, const CString& line) {
    if (!text.IsEmpty()) text += "\n";
    text += line;
}

// Just 1 takes the singular; 0 takes the plural.
CString Count(int n, const char* one, const char* many) {
    CString s;
    s.Format("%d %s", n, n == 1 ? one : many);
    return s;
}

// Builds the account from the tally one sentence at a time and leaves out sentences whose count is
// 0, except the first. nDupAction has to be the action the client ended with, since the file
// itself can change it during the run.
CString EntryAccount(const CRtfDictClient::Tally& t, int nDupAction) {
    CString text;
    CString line;
    line.Format("%s imported", Count(t.nEntries, "entry was", "entries were").GetString());
    if (t.nVariants > 0) line.AppendFormat(", and %s added", Count(t.nVariants, "word-ending variant", "word-ending variants").GetString());
    line += ".";
    AddLine(text, line);
    if (t.nConflicts > 0) {
        line.Format("%s the file repeats with another translation %s.",
                    Count(t.nConflicts, "outline that", "outlines that").GetString(),
                    nDupAction == dupReplace ? "replaced the earlier entry" : "became conflicts");
        AddLine(text, line);
    }
    if (t.nRepeats > 0) {
        line.Format("%s repeated an earlier entry exactly and %s merged into it.",
                    Count(t.nRepeats, "entry", "entries").GetString(), t.nRepeats == 1 ? "was" : "were");
        AddLine(text, line);
    }
    // Entries of the file that were left out altogether. Word-ending variants are counted apart,
    // because their base entry did come in.
    const int skipped = t.nBadSteno + t.nNoSteno + t.nLongSteno + t.nLongText + t.nLongConflict;
    if (skipped > 0) {
        line.Format("%s skipped:", Count(skipped, "entry was", "entries were").GetString());
        AddLine(text, line);
        if (t.nBadSteno > 0) {
            line.Format("  %s whose steno could not be read (the first, \"%s\", near byte %lu);",
                        Count(t.nBadSteno, "entry", "entries").GetString(), t.strFirstBadSteno.GetString(),
                        t.nFirstBadOffset);
            AddLine(text, line);
        }
        if (t.nNoSteno > 0) AddLine(text, "  " + Count(t.nNoSteno, "steno group", "steno groups") + " without an outline;");
        if (t.nLongSteno > 0) {
            line.Format("  %s with more than %d strokes;", Count(t.nLongSteno, "outline", "outlines").GetString(),
                        CRtfDictClient::kMaxStrokes);
            AddLine(text, line);
        }
        if (t.nLongText > 0) {
            line.Format("  %s longer than %d characters;", Count(t.nLongText, "translation", "translations").GetString(),
                        CRtfDictClient::kMaxEnglish);
            AddLine(text, line);
        }
        if (t.nLongConflict > 0) {
            line.Format("  %s whose conflict with the earlier entry would be longer than %d characters;",
                        Count(t.nLongConflict, "repeated outline", "repeated outlines").GetString(),
                        CRtfDictClient::kMaxEnglish);
            AddLine(text, line);
        }
        // Each reason above ends with ";" and any of them may be the last, so the final one is
        // turned into a full stop here: two empty steno groups alone give "2 entries were
        // skipped:" and "  2 steno groups without an outline."
        text.TrimRight(';');
        text += ".";
    }
    if (t.nVariantsTaken > 0) {
        line.Format("%s not added: an entry already had %s outline.",
                    Count(t.nVariantsTaken, "word-ending variant was", "word-ending variants were").GetString(),
                    t.nVariantsTaken == 1 ? "its" : "their");
        AddLine(text, line);
    }
    if (t.nLongVariants > 0) {
        line.Format("%s not made: %s outline or translation would be too long.",
                    Count(t.nLongVariants, "word-ending variant was", "word-ending variants were").GetString(),
                    t.nLongVariants == 1 ? "its" : "their");
        AddLine(text, line);
    }
    return text;
}

// The client notes the outline before it writes the entry, so after a failed write this can name
// the very entry that failed.
CString LastEntry(const CRtfDictClient::Tally& t) {
    if (t.strLastOutline.IsEmpty()) return "no entry had been read";
    CString s;
    s.Format("the last entry read was %s (%s)", t.strLastOutline.GetString(), t.strLastText.GetString());
    return s;
}

}  // namespace

RtfImportResult GlossaristImportRtf(CDictRecord* pRecord, CFile& file, const CString& strName,
                                    CGlossaristView* pView) {
    RtfImportResult result;
    if (!LooksLikeRtf(file)) {
        result.outcome = RtfImportResult::notRtf;
        result.strMessage.Format("%s is not an RTF/CRE dictionary: it does not begin with \"{\\rtf\". Nothing was imported.",
                                 strName.GetString());
        result.nIcon = MB_ICONSTOP;
        return result;
    }

    // Without a database there is no workspace, and the transaction steps below are then skipped.
    CDaoWorkspace* workspace = pRecord->m_pDatabase ? pRecord->m_pDatabase->m_pWorkspace : nullptr;
    // The counts live in the recordset object and not in the database, so a rollback does not
    // bring them back; undo restores them from these copies.
    const int entries = pRecord->m_nEntryCount, marked = pRecord->m_nMarkedCount;
    const BOOL counted = pRecord->m_bCounted;
    // Puts the dictionary back as it was. A half-made edit is dropped first, then the transaction
    // is rolled back and the rows are read anew. The two parts have their own try blocks, so
    // trouble in the first does not keep the rollback from running.
    auto undo = [&] {
        try {
            if (pRecord->GetEditMode() != dbEditNone) pRecord->CancelUpdate();
        } catch (const CDaoException&) {
        }
        try {
            if (workspace) workspace->Rollback();
            // The rows it had read are gone: it starts again from the file.
            pRecord->Requery();
        } catch (const CDaoException&) {
        }
        pRecord->m_nEntryCount = entries;
        pRecord->m_nMarkedCount = marked;
        pRecord->m_bCounted = counted;
    };

    long run = 0;
    bool failedCommit = false;
    const CDictDateRun dates;  // the zone read once for the whole file
    CString commitError;
    {
        CRtfDictClient client(pRecord, pView);
        // With its window the import lets events through: a long run of the program.
        std::optional<CGlossaristLongRun> longRun;
        // longRun is declared after client and so is destroyed before it, which keeps the
        // reference in the callback valid. The callback just marks the status window as cancelled;
        // the client reports that to the parser at its next check.
        if (pView != nullptr) longRun.emplace([&client] { client.m_statusDlg.Cancel(); });
        try {
            if (workspace) workspace->BeginTrans();
        } catch (const CDaoException& e) {
            // The outcome is still its initial value, failed, and there is no transaction to undo
            // yet.
            result.strMessage.Format("The import could not start: %s", e.GetErrorMessage().GetString());
            result.nIcon = MB_ICONSTOP;
            return result;
        }
        try {
            CRtfParser parser(file, &client);
            // The client asks the parser for its place in the file, to report where an unreadable
            // outline stood.
            client.SetParser(&parser);
            run = parser.Run(false);
            client.SetParser(nullptr);
        } catch (const CDaoException& e) {
            // CDaoException is caught ahead of its base class CException, so that a database error
            // keeps its own text for the message.
            run = CRtfDictClient::errDatabase;
            commitError = e.GetErrorMessage();
        } catch (const CException&) {
            // A plain non-zero code: it counts as a failure and is worded below as a file that
            // could not be read.
            run = 1;
        }
        result.tally = client.GetTally();
        // Groups nested too deeply are treated as damage and not as a failure, so what was read
        // before them is kept. A cancel also makes this true, which is why the cancel is tested
        // before failed.
        const bool failed = client.HasFailed() || (run != 0 && run != CRtfDictClient::errTooDeep);
        result.bDamaged = run == CRtfDictClient::errTooDeep || client.GetOpenGroups() > 0;
        const CString reason = run == CRtfDictClient::errTooDeep ? client.GetErrorText(run)
                               : client.GetOpenGroups() > 0 ? CString("It ends before all its groups are closed, so it may be cut short.")
                                                            : CString();
        const CString last = LastEntry(result.tally);
        if (run == CRtfDictClient::errCancelled) {
            undo();
            result.outcome = RtfImportResult::cancelled;
            result.strMessage = "The import was cancelled. The dictionary is as it was before the import.";
            result.nIcon = MB_ICONINFORMATION;
            return result;
        }
        if (failed) {
            undo();
            result.outcome = RtfImportResult::failed;
            const CString why = client.HasFailed() || run == CRtfDictClient::errDatabase
                                    ? CString("an entry could not be written to the dictionary") +
                                          (commitError.IsEmpty() ? CString() : " (" + commitError + ")")
                                    : CString("the file could not be read");
            result.strMessage.Format("The import of %s stopped because %s; %s. Nothing was imported: the dictionary is as it was before the import.",
                                     strName.GetString(), why.GetString(), last.GetString());
            result.nIcon = MB_ICONSTOP;
            return result;
        }
        // Groups are counted even when their outline cannot be read. A file full of unreadable
        // outlines therefore goes on to the account of skipped entries and is not refused here.
        if (result.tally.nStenoGroups == 0) {
            undo();
            result.outcome = RtfImportResult::noEntries;
            result.strMessage.Format("%s holds no dictionary entries (no steno groups), so it is not an RTF/CRE dictionary. Nothing was imported.",
                                     strName.GetString());
            result.nIcon = MB_ICONSTOP;
            return result;
        }
        // Until this succeeds nothing is final; a failed commit is undone like a failed import.
        try {
            if (workspace) workspace->CommitTrans();
        } catch (const CDaoException& e) {
            failedCommit = true;
            commitError = e.GetErrorMessage();
        }
        if (failedCommit) {
            undo();
            result.outcome = RtfImportResult::failed;
            result.strMessage.Format("The entries of %s could not be saved: %s Nothing was imported: the dictionary is as it was before the import.",
                                     strName.GetString(), commitError.GetString());
            result.nIcon = MB_ICONSTOP;
            return result;
        }
        result.outcome = RtfImportResult::imported;
        // The client's action is used because the file's generator text may have switched it from
        // conflicts to replacing.
        result.strMessage = EntryAccount(result.tally, client.m_nDupAction);
        // The damage is put ahead of the account, with the reason, the last entry read and the
        // entry that was cut short, if there is one.
        if (result.bDamaged) {
            CString line;
            line.Format("%s is damaged: %s The entries before the damage were imported; %s.", strName.GetString(),
                        reason.GetString(), last.GetString());
            if (!result.tally.strCutOutline.IsEmpty())
                line.AppendFormat(" The entry %s, cut short, was left out.", result.tally.strCutOutline.GetString());
            result.strMessage = line + "\n" + result.strMessage;
        }
        const CRtfDictClient::Tally& t = result.tally;
        // Repeated and conflicting outlines do not count here: they were dealt with, so they leave
        // the information icon in place. Anything left out or not made brings the warning icon.
        const bool clean = !result.bDamaged && t.nBadSteno + t.nNoSteno + t.nLongSteno + t.nLongText + t.nLongConflict +
                                                       t.nVariantsTaken + t.nLongVariants ==
                                                   0;
        result.nIcon = clean ? MB_ICONINFORMATION : MB_ICONEXCLAMATION;
    }
    return result;
}

void GlossaristOnImportRtf(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    // The import works on an empty dictionary only; otherwise the command returns without a
    // message.
    if (rs == nullptr || !rs->IsEmpty()) return;
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    CFileDialog dlg(TRUE, "rtf", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Rich Text Files (*.rtf)|*.rtf||", &view);
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    RtfImportResult result;
    {
        CWaitCursor wait;
        CFile file;
        CFileException error;
        // Other programs may read the file meanwhile but not write to it, so it cannot change
        // under the parser.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
            CString message;
            message.Format("%s could not be opened, so nothing was imported.", path.GetString());
            AfxMessageBox(message, MB_ICONSTOP);
            return;
        }
        result = GlossaristImportRtf(rs, file, dlg.GetFileName(), &view);
        file.Close();
        // Counting is left out when the column that shows the numbers is hidden.
        if (view.IsEntryNumberColumnShown()) view.CountEntriesWithStatus();
    }
    // Done after failures as well, since undo has read the rows anew. The message box comes last,
    // once the file is closed and the wait cursor has gone.
    view.m_pSet = rs;
    view.Top();
    view.Invalidate(FALSE);
    AfxMessageBox(result.strMessage, result.nIcon);
}

namespace {

const CGlossaristCommandRegistration g_import{
    {ID_FILE_IMPORT_RTF, &GlossaristOnImportRtf, nullptr},
};

}  // namespace
