// Replace English, Replace Steno and Replace Partial Steno: one run over the whole dictionary
// along an index other than the one of the column they change, every occurrence written by its
// own update (offered to the user first when confirmation is on).
#include "ConfirmReplaceDlg.h"
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "SearchDialogs.h"
#include "search/WalkProgress.h"
#include "bulk/BulkSupport.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const CGlossaristCommandRegistration g_commands{
    {ID_REPLACE_ENGLISH, [](CGlossaristView& v) { v.OnReplaceEnglish(); }, nullptr},
    {ID_REPLACE_STENO, [](CGlossaristView& v) { v.OnReplaceSteno(); }, nullptr},
    {ID_REPLACE_PARTIAL_STENO, [](CGlossaristView& v) { v.OnReplacePartialSteno(); }, nullptr},
};

// The 24 key bits of a stroke as its hex form reads (0 without keys).
unsigned long KeyNumber(const CStroke& stroke) {
    const CString hex = stroke.GetStrHex();
    return hex.IsEmpty() ? 0ul : std::strtoul(hex.GetString(), nullptr, 16);
}

// One run: the index it walks, the wait cursor and the counts; the end puts the list back.
class CReplaceRun {
public:
    CReplaceRun(CGlossaristView& view, const CString& strIndex, BOOL bConfirm)
        : m_view(view), m_rs(*view.GetDictRecord()), m_bConfirm(bConfirm) {
        m_view.SetStatusText("Replaced 0");
        AfxGetUI()->BeginWaitCursor();
        m_strSavedIndex = m_rs.GetCurrentIndex();
        try {
            m_rs.SetCurrentIndex(strIndex);
            m_bReady = TRUE;
        } catch (const CDaoException&) {
            // Without its index the walk could meet a changed entry twice: nothing is done.
        }
        // Without questions the writes are grouped into transactions (each group committed, and
        // what is open committed at the end or on a stop); a question leaves each write on its own.
        if (!bConfirm && m_rs.m_pDatabase)
            m_batch = std::make_unique<CGlossaristBatch>(std::vector<CDaoWorkspace*>{m_rs.m_pDatabase->m_pWorkspace});
    }
    ~CReplaceRun() {
        if (!m_bEnded) End(FALSE);
    }

    BOOL Ready() const { return m_bReady; }
    BOOL Confirm() const { return m_bConfirm; }

    // The entry on offer becomes the list's top row while the user is asked.
    void Offer() {
        m_view.m_varSearchPos = m_rs.GetBookmark();
        m_view.ShowEntryAtTop(m_rs.GetEntryNumber(FALSE));
    }
    // After the question: the list's painting moved the recordset.
    void BackToOffered() { m_rs.SetBookmark(m_view.m_varSearchPos); }

    // Writes the change to the current entry; FALSE (the edit cancelled) on a database error.
    BOOL Write(const std::function<void()>& change) {
        m_rs.Edit();
        try {
            change();
            m_rs.Update();
        } catch (const CDaoException&) {
            try {
                if (m_rs.GetEditMode() != dbEditNone) m_rs.CancelUpdate();
            } catch (const CDaoException&) {
            }
            return FALSE;
        }
        if (m_batch) m_batch->Step();
        return TRUE;
    }
    void Status(const CString& text) { m_view.SetStatusText(text); }

    // The saved index comes back and the top row's number is counted again in that order,
    // however the walk ends; with bComplete the list shows the last offered entry and the run
    // is reported.
    void End(BOOL bComplete) {
        m_bEnded = TRUE;
        if (m_batch) m_batch->Finish();
        try {
            m_rs.SetCurrentIndex(m_strSavedIndex);
        } catch (const CDaoException&) {
        }
        if (bComplete) {
            try {
                if (m_view.m_varSearchPos.vt != VT_EMPTY) m_rs.SetBookmark(m_view.m_varSearchPos);
            } catch (const CDaoException&) {
            }
        }
        // The top row's number follows the order that is shown again.
        try {
            if (m_view.m_varTop.vt != VT_EMPTY && !m_rs.IsEmpty()) {
                m_rs.SetBookmark(m_view.m_varTop);
                m_view.m_nTopRow = static_cast<int>(m_rs.GetEntryNumber(TRUE));
            }
        } catch (const CDaoException&) {
        }
        if (bComplete) {
            m_view.Invalidate(TRUE);
            AfxMessageBox("Replacement complete", MB_OK | MB_ICONINFORMATION);
        }
        AfxGetUI()->EndWaitCursor();
        m_view.Invalidate(TRUE);
    }

private:
    CGlossaristView& m_view;
    CDictRecord& m_rs;
    BOOL m_bConfirm;
    CString m_strSavedIndex;
    std::unique_ptr<CGlossaristBatch> m_batch;
    BOOL m_bEnded = FALSE;
    BOOL m_bReady = FALSE;
};

// "Replace Steno?": Yes, No or Cancel.
int AskSteno() { return AfxMessageBox("Replace Steno?", MB_YESNOCANCEL | MB_ICONQUESTION); }

CString ReplacedSkipped(int nReplaced, int nSkipped) {
    CString text;
    text.Format("Replaced %d  Skipped %d", nReplaced, nSkipped);
    return text;
}

}  // namespace

// ---- Replace English ------------------------------------------------------------------------------

void CGlossaristView::OnReplaceEnglish() {
    CDictRecord* rs = GetDictRecord();
    CGlossaristDoc* doc = GetDocument();
    if (rs == nullptr || doc == nullptr) return;
    CReplaceEnglishDlg dlg(this);
    dlg.m_strSearch = m_strSearchEnglish;
    dlg.m_strReplace = m_strSearchEnglish;
    dlg.m_bConfirm = 1;
    if (dlg.DoModal() != IDOK) return;

    const CString search = dlg.m_strSearch;
    const CString replacement = dlg.m_strReplace;
    const BOOL bCase = dlg.m_bCase, bWhole = dlg.m_bWholeWords;
    m_nSearchKind = 1;
    CReplaceRun run(*this, CDictRecord::m_strIndSteno, dlg.m_bConfirm);
    // Without questions the run is one long walk: its finders' walks show their progress here.
    CWalkProgress progress(dlg.m_bConfirm ? nullptr : this, "Replacing...");
    int replaced = 0;
    try {
        if (!run.Ready()) AfxThrowDaoException(-1, E_FAIL);
        if (!rs->IsEmpty()) rs->MoveFirst();
        int p = doc->SearchEnglishText(search, bCase, bWhole, TRUE, FALSE);
        while (p >= 0) {
            CString text = rs->GetEnglish();
            while (p >= 0) {
                CString newText = text.Left(p) + replacement + text.Mid(p + search.GetLength());
                const WORD oldFlags = rs->GetFlags().GetUShort();
                WORD newFlags = dlg.ApplyFlags(oldFlags);
                int answer = IDYES;
                if (run.Confirm()) {
                    run.Offer();
                    CConfirmReplaceDlg confirm(this);
                    confirm.m_strSteno = rs->GetSteno().GetStrDisplay(m_nStenoLayout);
                    confirm.m_strOldEnglish = text;
                    confirm.m_strNewEnglish = newText;
                    confirm.m_nOldFlags = oldFlags;
                    confirm.m_nNewFlags = newFlags;
                    confirm.DoModal();
                    answer = confirm.m_nResult;
                    run.BackToOffered();
                    if (answer == IDCANCEL) {
                        // Cancel ends the command where it stands: no final positioning, no report.
                        run.End(FALSE);
                        return;
                    }
                    newText = confirm.m_strNewEnglish;
                    newFlags = confirm.m_nNewFlags;
                }
                if (answer == IDYES) {
                    // A failed write stops the run (caught below).
                    if (!run.Write([&] {
                            rs->SetEnglish(newText);
                            rs->SetFlags(CTranFlags(newFlags));
                        }))
                        AfxThrowDaoException(-1, E_FAIL);
                    ++replaced;
                    CString status;
                    status.Format("Replaced %d", replaced);
                    run.Status(status);
                    text = newText;
                    p = CGlossaristDoc::FindTextInText(text, search, p + replacement.GetLength(), bCase, bWhole);
                } else {
                    p = CGlossaristDoc::FindTextInText(text, search, p + search.GetLength(), bCase, bWhole);
                }
            }
            rs->MoveNext();
            p = doc->SearchEnglishText(search, bCase, bWhole, TRUE, FALSE);
        }
    } catch (const CDaoException&) {
        // The run stops; what was written stays.
    }
    run.End(TRUE);
}

// ---- Replace Steno --------------------------------------------------------------------------------

void CGlossaristView::OnReplaceSteno() {
    CDictRecord* rs = GetDictRecord();
    CGlossaristDoc* doc = GetDocument();
    if (rs == nullptr || doc == nullptr) return;
    CReplaceStenoDlg dlg(this);
    dlg.m_strSearch = m_stenoSearch.GetStrDisplay(m_nStenoLayout);
    dlg.m_strReplace = dlg.m_strSearch;
    dlg.m_bConfirm = 1;
    if (dlg.DoModal() != IDOK) return;
    m_stenoSearch.SetString(dlg.m_strSearch, m_nStenoLayout);
    CSteno replacement;
    replacement.SetString(dlg.m_strReplace, m_nStenoLayout);
    const CSteno search = m_stenoSearch;
    const int searchCount = search.GetStrokeCount();

    m_nSearchKind = 2;
    CReplaceRun run(*this, CDictRecord::m_strIndEnglish, dlg.m_bConfirm);
    // Without questions the run is one long walk: its finders' walks show their progress here.
    CWalkProgress progress(dlg.m_bConfirm ? nullptr : this, "Replacing...");
    int replaced = 0, skipped = 0;
    try {
        if (!run.Ready()) AfxThrowDaoException(-1, E_FAIL);
        if (!rs->IsEmpty()) rs->MoveFirst();
        int f = doc->SearchPartialSteno(search, TRUE);
        while (f >= 0) {
            CSteno outline = rs->GetSteno();
            while (f >= 0) {
                int answer = IDYES;
                if (run.Confirm()) {
                    run.Offer();
                    answer = AskSteno();
                    run.BackToOffered();
                    if (answer == IDCANCEL) {
                        run.End(TRUE);
                        return;
                    }
                }
                if (answer == IDYES) {
                    outline.RemoveAt(f, searchCount);
                    outline.InsertAt(f, replacement);
                    if (run.Write([&] { rs->SetSteno(outline); }))
                        ++replaced;
                    else
                        ++skipped;  // another entry holds the new outline
                    run.Status(ReplacedSkipped(replaced, skipped));
                    f = CGlossaristDoc::FindStenoInSteno(outline, search, f + replacement.GetStrokeCount());
                } else {
                    f = CGlossaristDoc::FindStenoInSteno(outline, search, f + searchCount);
                }
            }
            rs->MoveNext();
            f = doc->SearchPartialSteno(search, TRUE);
        }
    } catch (const CDaoException&) {
    }
    run.End(TRUE);
}

// ---- Replace Partial Steno ------------------------------------------------------------------------

void CGlossaristView::OnReplacePartialSteno() {
    CDictRecord* rs = GetDictRecord();
    CGlossaristDoc* doc = GetDocument();
    if (rs == nullptr || doc == nullptr) return;
    CKRReplacePartialSteno dlg(this);
    dlg.m_bConfirm = 1;
    if (dlg.DoModal() != IDOK) return;
    m_stenoWith.SetString(dlg.m_strStrokesWith, m_nStenoLayout);
    m_stenoWithout.SetString(dlg.m_strStrokesWithout, m_nStenoLayout);
    CSteno add, remove;
    add.SetString(dlg.m_strStrokeWith, m_nStenoLayout);
    remove.SetString(dlg.m_strStrokeWithout, m_nStenoLayout);
    const CStroke required = m_stenoWith.GetStrokeCount() > 0 ? m_stenoWith[0] : CStroke();
    const CStroke excluded = m_stenoWithout.GetStrokeCount() > 0 ? m_stenoWithout[0] : CStroke();
    const unsigned long addKeys = add.GetStrokeCount() > 0 ? KeyNumber(add[0]) : 0;
    const unsigned long removeKeys = remove.GetStrokeCount() > 0 ? KeyNumber(remove[0]) : 0;
    const BOOL multipleOnly = dlg.m_bMultipleOnly;

    m_nSearchKind = 2;
    CReplaceRun run(*this, CDictRecord::m_strIndEnglish, dlg.m_bConfirm);
    // Without questions the run is one long walk: its finders' walks show their progress here.
    CWalkProgress progress(dlg.m_bConfirm ? nullptr : this, "Replacing...");
    int replaced = 0, skipped = 0;
    try {
        if (!run.Ready()) AfxThrowDaoException(-1, E_FAIL);
        if (!rs->IsEmpty()) rs->MoveFirst();
        int i = doc->SearchStrokeAny(required, excluded, TRUE, multipleOnly);
        while (i >= 0) {
            CSteno outline = rs->GetSteno();
            while (i >= 0) {
                int answer = IDYES;
                if (run.Confirm()) {
                    run.Offer();
                    answer = AskSteno();
                    run.BackToOffered();
                    if (answer == IDCANCEL) {
                        run.End(TRUE);
                        return;
                    }
                }
                if (answer == IDYES) {
                    const unsigned long keys = (KeyNumber(outline[i]) | addKeys) & ~removeKeys & 0xFFFFFFul;
                    CString hex;
                    hex.Format("%06lX", keys);
                    outline[i].SetStrHex(hex);
                    if (run.Write([&] { rs->SetSteno(outline); }))
                        ++replaced;
                    else
                        ++skipped;
                    run.Status(ReplacedSkipped(replaced, skipped));
                }
                i = CGlossaristDoc::FindStrokeMatch(outline, required, excluded, i + 1, multipleOnly);
            }
            rs->MoveNext();
            i = doc->SearchStrokeAny(required, excluded, TRUE, multipleOnly);
        }
    } catch (const CDaoException&) {
    }
    run.End(TRUE);
}
