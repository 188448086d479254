// Copy To and Move To Another Dictionary: the flow of both commands and the selection walks.
#include "BulkSupport.h"
#include "CopyMoveDlg.h"
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "afx/path.h"
#include "settings/TessalyData.h"
#include "textrules/StringRules.h"

#include <memory>

namespace {

using K = CCopyMoveDlg;

// A text that a Like pattern of the database layer matches literally.
CString LiteralPattern(const CString& text) {
    // Brackets turn a wildcard into a one-character set, so "a*b?" becomes "a[*]b[?]" and "[x]"
    // becomes "[[]x]"; a closing bracket can stay as it is because it has no meaning without an
    // open one.
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '[' || c == '#' || c == '*' || c == '?') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// Builds the runs of '?' for the letter-count patterns of Filter; zero or a negative n gives an
// empty text.
CString Repeat(char c, int n) {
    CString out;
    for (int i = 0; i < n; ++i) out += c;
    return out;
}

// Long and short vowels both count, and the answer holds for the given keyboard layout, so callers
// pass the layout of the view.
BOOL HasVowel(const CStroke& stroke, short layout) {
    return stroke.HasLongVowel(layout) || stroke.HasShortVowel(layout);
}

}  // namespace

// The entries a kind of the dialog selects.
class CCopyMoveSelection {
public:
    // Keeps a reference to the dialog, not a copy, so the dialog must outlive this object;
    // RunCopyMove declares it ahead of the run for that reason.
    CCopyMoveSelection(const CCopyMoveDlg& dlg, short layout) : m_dlg(dlg), m_layout(layout) {}

    BOOL IsFilterWalk() const {
        switch (m_dlg.m_nKind) {
            case K::kindMarked:
            case K::kindContaining:
            case K::kindBriefs:
            case K::kindWords:
            case K::kindTranCount:
            case K::kindFlags:
            case K::kindNoVowels: return TRUE;
            default: return FALSE;
        }
    }

    // The entries the database chooses for a filter walk; every value is bound, user text
    // reaches Like patterns only as literal characters.
    CDaoFilter Filter() const {
        // The flag and no-vowel kinds have no case here: they get the default filter and leave the
        // whole choice to Passes.
        const K& d = m_dlg;
        switch (d.m_nKind) {
            case K::kindMarked: return CDaoFilter::BitsSet("Flags", CTranFlags::flagMarked);
            case K::kindContaining: {
                CDaoFilter f;
                bool any = false;
                // The first condition replaces the empty filter and later ones are joined with OR,
                // so phrases plus numbers gives "* *" or "*#*", and matching one of them is
                // enough. With no box checked the default filter would be returned and Passes
                // would accept whatever it yields; CanAccept of the dialog keeps that case out.
                auto add = [&](const CDaoFilter& g) {
                    f = any ? f || g : g;
                    any = true;
                };
                if (d.m_bPhrases) add(CDaoFilter::Like("English", "* *"));
                // The set "[[]" stands for one literal "[", so this finds texts that start with
                // "[" and end with "]".
                if (d.m_bConflicts) add(CDaoFilter::Like("English", "[[]*]"));
                if (d.m_bNumbers) add(CDaoFilter::Like("English", "*#*"));
                // Capital first letter and more than one character; the case is tested per entry.
                if (d.m_bProperNames) add(CDaoFilter::Like("English", "[A-Z]?*"));
                return f;
            }
            case K::kindBriefs: {
                // One stroke is six hexadecimal characters of the outline key.
                const CDaoFilter oneStroke = CDaoFilter::Like("Steno", "??????");
                const int n = d.m_nLetterCount;
                if (d.m_nBriefCompare == K::briefEqual) {
                    // A column cannot be null and not null at once, so a length of zero or less
                    // selects no rows.
                    if (n <= 0) return CDaoFilter::IsNull("English") && CDaoFilter::IsNotNull("English");  // nothing
                    return oneStroke && CDaoFilter::Like("English", Repeat('?', n));
                }
                return oneStroke && CDaoFilter::Like("English", Repeat('?', n < 0 ? 0 : n + 1) + "*");
            }
            case K::kindWords: {
                const CString text = LiteralPattern(d.m_strWordText);
                switch (d.m_nWordMatch) {
                    case K::wordBegin: return CDaoFilter::Like("English", text + "*");
                    case K::wordEnd: return CDaoFilter::Like("English", "*" + text);
                    case K::wordWhole:
                        // Only spaces or the ends of the text bound a word: "cat" is found in "cat
                        // food", "the cat sat" and "black cat" but not in "cat, dog". The last
                        // test is an equality, not a pattern, so it takes the typed text without
                        // the brackets of LiteralPattern.
                        return CDaoFilter::Like("English", text + " *") || CDaoFilter::Like("English", "* " + text + " *") ||
                               CDaoFilter::Like("English", "* " + text) ||
                               CDaoFilter::Equal("English", COleVariant(d.m_strWordText));
                    default: return CDaoFilter::Like("English", "*" + text + "*");
                }
            }
            case K::kindTranCount: {
                // The order must match the items DoDataExchange puts in the count combo box. An
                // index out of range, such as -1 for no selection, falls back to index 3, ">=".
                static const char* const ops[] = {"<", "<=", "=", ">=", ">"};
                const int i = d.m_nCountCompare >= 0 && d.m_nCountCompare < 5 ? d.m_nCountCompare : 3;
                return CDaoFilter::Compare("TranCount", ops[i], COleVariant(static_cast<long>(d.m_nCountValue)));
            }
            default: return CDaoFilter();
        }
    }

    // The test each entry of a filter walk passes besides the filter.
    BOOL Passes(CDictRecord& rs) const {
        const K& d = m_dlg;
        switch (d.m_nKind) {
            case K::kindMarked: return rs.GetFlags().GetMarked() != 0;
            case K::kindContaining: {
                // Without the proper name condition the filter alone has decided.
                if (!d.m_bProperNames) return TRUE;
                const CString text = rs.GetEnglish();
                // Here the case counts: "Paris" passes, while "paris" or a single letter such as
                // "I" must qualify through another checked condition below.
                const BOOL proper = text.GetLength() > 1 && text[0] >= 'A' && text[0] <= 'Z';
                if (proper) return TRUE;
                // Another checked condition may have chosen it.
                return (d.m_bPhrases && text.Find(' ') >= 0) ||
                       (d.m_bConflicts && text.GetLength() >= 2 && text[0] == '[' && text[text.GetLength() - 1] == ']') ||
                       (d.m_bNumbers && text.FindOneOf("0123456789") >= 0);
            }
            // The filter has not looked at these flags, so both are tested here. One checked flag
            // that is set is enough; with neither box checked nothing passes.
            case K::kindFlags: {
                const CTranFlags flags = rs.GetFlags();
                return (d.m_bPrefix && flags.GetPrefix()) || (d.m_bSuffix && flags.GetSuffix());
            }
            case K::kindNoVowels: return NoVowelsPasses(rs.GetSteno());
            default: return TRUE;
        }
    }

    // Tests the pattern of vowels stroke by stroke. The single-stroke choice wants exactly one
    // stroke, without a vowel; the other choices want at least two strokes, a vowel in the first
    // and none in the second.
    BOOL NoVowelsPasses(const CSteno& steno) const {
        const int n = steno.GetStrokeCount();
        if (m_dlg.m_nVowelPosition == K::vowelsSingle) return n == 1 && !HasVowel(steno[0], m_layout);
        if (n < 2) return FALSE;
        if (!HasVowel(steno[0], m_layout) || HasVowel(steno[1], m_layout)) return FALSE;
        // The third stroke tells the two remaining choices apart: vowel, none, vowel fits "second
        // stroke", and vowel, none, none fits "second and third strokes".
        if (n >= 3) {
            const BOOL third = HasVowel(steno[2], m_layout);
            if (m_dlg.m_nVowelPosition == K::vowelsSecond ? !third : third) return FALSE;
        }
        // From the fourth stroke on a vowel is required, so vowel, none, vowel, none is refused
        // whichever choice is set.
        for (int i = 3; i < n; ++i)
            if (!HasVowel(steno[i], m_layout)) return FALSE;
        return TRUE;
    }

private:
    // Not owned; the values are read from the dialog's members at the time of each call.
    const CCopyMoveDlg& m_dlg;
    short m_layout;
};

namespace {

// The target holds this entry as the add was asked to write it: the same text (or the text
// among its conflict choices) under the outline, with the same flags when it is not a conflict.
BOOL TargetHolds(CDictRecord* target, const CSteno& steno, const CString& english, CTranFlags flags) {
    try {
        // An outline that is only approximately matched does not count as kept, so a move leaves
        // the source entry in place.
        if (target->FindSteno(steno) != srchExact) return FALSE;
        const CString held = target->GetEnglish();
        // The mark is cleared on both sides, so a difference in the marked flag alone does not
        // stop a move from deleting its source entry.
        CTranFlags want = flags;
        want.SetMarked(0);
        CTranFlags have = target->GetFlags();
        have.SetMarked(0);
        if (held == english) return have == want;
        // For a conflict the flags are not compared: it is enough that the text is exactly one of
        // the choices.
        return CStringRules::IsConflict(held) && CStringRules::FindConflictTextExact(held, english) != 0;
    } catch (const CDaoException&) {
        // An error while looking is taken as "not held", so a move keeps the source entry when it
        // cannot confirm the new one.
        return FALSE;
    }
}

// One pass over the chosen entries. Run picks the walk, the walk calls HandOver per entry, and the
// counters gathered there serve the caller afterwards. They are not reset by Run, so a new object
// is made for each command.
class CCopyMoveRun {
public:
    CCopyMoveRun(CGlossaristView& view, CDictRecord* target, const CCopyMoveDlg& dlg)
        : m_view(view),
          m_source(view.GetDictRecord()),
          m_target(target),
          m_dlg(dlg),
          m_bMove(dlg.m_nMode == 0),
          m_selection(dlg, view.m_nStenoLayout) {
        m_bSourceHasCreated = m_source->HasCreatedDate();
        // The target's recordset is made for this run and closed after it.
        m_target->m_bThrowWriteErrors = TRUE;
    }

    // The entries the target took (added, replaced or joined to a conflict).
    int Added() const { return m_nAdded; }
    // After a database error of the walk: which dictionary refused the write (0 none known,
    // 1 the target, 2 this dictionary).
    int FailedSide() const { return m_nFailedSide; }

    // Where a move deletes: through the list's own recordset (which keeps its counts), through
    // another recordset of the dictionary, or through the list's plain delete.
    enum DeleteRoad { deleteListed, deleteOther, deleteByView };

    // Hands the current entry of rs to the target; in a move it is then deleted from rs when
    // the target holds it. TRUE when it was deleted.
    BOOL HandOver(CDictRecord* rs, DeleteRoad road) {
        // These copies are taken before the add, because they are needed after rs may have moved
        // or its entry has been deleted.
        const CSteno steno = rs->GetSteno();
        const CString english = rs->GetEnglish();
        const CTranFlags flags = rs->GetFlags();
        const CTime32 now = CTime32::GetTickCount();
        // Without "Maintain translation counts" the target entry starts at 0; a negative count is
        // passed on as 0 too.
        const int count = m_dlg.m_bMaintainCounts ? std::max(rs->GetTranCount(), 0) : 0;
        // A dictionary that has no created date gives the time of the copy instead.
        const CTime32 created = m_bSourceHasCreated ? rs->GetDateCreated() : now;
        const CTime32 translated = rs->GetTranslatedDate();
        // The duplicate question lets the list repaint, which moves the list's recordset.
        const COleVariant here = rs->GetBookmark();
        int added = 0;
        try {
            // A result of 0 means the target did not take the entry, for instance after the
            // duplicate question; it is then neither counted as added nor deleted from the source.
            added = m_target->AddEntry(steno, english, flags, now, dupAsk, count, created, translated);
        } catch (const CDaoException&) {
            m_nFailedSide = 1;
            throw;
        }
        // Must come before the delete below: if rs had been moved by a repaint, Delete would
        // otherwise remove a different entry.
        rs->SetBookmark(here);
        ++m_nHanded;
        if (added != 0) ++m_nAdded;
        Progress();
        // Deletes only what can be read back from the target, so a result other than 0 is not
        // enough by itself.
        if (!m_bMove || added == 0 || !TargetHolds(m_target, steno, english, flags)) return FALSE;
        if (road == deleteByView) {
            m_view.CViewTable::Delete(FALSE);
            // The list's delete keeps its errors to itself: the entry still there is the failure.
            if (SourceStillHolds(steno, english)) {
                m_nFailedSide = 2;
                // Turns the silent failure into an exception, so Run rolls back both dictionaries
                // as it does for other database errors.
                AfxThrowDaoError(DAOERR_READ_ONLY, m_source->m_pDatabase ? m_source->m_pDatabase->GetName() : CString());
            }
            return TRUE;
        }
        try {
            rs->Delete();
        } catch (const CDaoException&) {
            m_nFailedSide = 2;
            throw;
        }
        // The list's recordset does not see a delete made through another recordset, so it is
        // tallied here and applied by Settle. On the two other roads the delete goes through the
        // list itself.
        if (road == deleteOther) {
            ++m_nDeletedElsewhere;
            if (flags.GetMarked()) ++m_nDeletedMarked;
        }
        return TRUE;
    }

    // Runs the walk as one transaction in each dictionary. FALSE when the run was undone, or
    // (a move whose target kept the entries) only the deletes from the source were undone:
    // GetOutcome and GetError tell which and why. A database error of the walk is thrown after
    // both transactions are rolled back.
    BOOL Run(CGlossaristView& view) {
        // Either pointer may be null when a recordset has no database. A copy also passes null for
        // the source, since it deletes nothing there and needs no transaction on it.
        CDaoWorkspace* sourceSpace = m_source->m_pDatabase ? m_source->m_pDatabase->m_pWorkspace : nullptr;
        CDaoWorkspace* targetSpace = m_target->m_pDatabase ? m_target->m_pDatabase->m_pWorkspace : nullptr;
        // The target's writes are committed before the source's deletes.
        CGlossaristBatch batch({m_bMove ? sourceSpace : nullptr, targetSpace}, 0);
        try {
            switch (m_dlg.m_nKind) {
                case K::kindSelected:
                    // Positions on the selection again, because the dialogs shown since the first
                    // call may have let the list move its recordset.
                    if (view.PositionOnSelected()) HandOver(m_source, deleteByView);
                    break;
                case K::kindPartialSteno:
                case K::kindAnySteno:
                case K::kindMultiStroke: FinderWalk(); break;
                default: FilterWalk(); break;
            }
        } catch (...) {
            // The rollback is made before the exception leaves, so the caller can requery the
            // source and find the entries back in it.
            batch.Rollback();
            m_outcome = CGlossaristBatch::outcomeRolledBack;
            throw;
        }
        // Adjusts the list's counts ahead of the commit; when Finish then fails, RunCopyMove puts
        // the earlier counts back.
        Settle();
        const BOOL ok = batch.Finish();
        m_outcome = batch.GetOutcome();
        m_strError = batch.GetError();
        return ok;
    }

    CGlossaristBatch::Outcome GetOutcome() const { return m_outcome; }
    const CString& GetError() const { return m_strError; }

private:
    BOOL SourceStillHolds(const CSteno& steno, const CString& english) {
        auto* db = dynamic_cast<CDictionary*>(m_source->m_pDatabase);
        if (db == nullptr) return FALSE;
        // A separate recordset leaves the list's position alone. It belongs to the same
        // CDictionary as the list's, so it looks at the dictionary with the delete just attempted.
        CDictRecord* probe = db->OpenDictRecord(dbOpenTable);
        BOOL held = FALSE;
        try {
            held = probe->FindSteno(steno) == srchExact && probe->GetEnglish() == english;
        } catch (const CDaoException&) {
        }
        // Reached after an exception as well, so the probe is closed on both paths.
        db->CloseDictRecord(probe);
        return held;
    }

    void Progress() {
        // Shows 100, 200, 300 and so on. Refused entries are included, since m_nHanded grows with
        // each hand-over, so the final message can show a smaller number.
        if (m_nHanded % 100 != 0) return;
        CString text;
        text.Format(m_bMove ? "Moving entries... %d" : "Copying entries... %d", m_nHanded);
        if (CFrameWnd* frame = m_view.GetParentFrame()) frame->SetMessageText(text);
    }

    // The list's recordset keeps its counts through deletes made elsewhere.
    void Settle() {
        // Nothing to do when the list has no counts at present; they would be taken afresh later.
        // With counts, the tally is subtracted but never below zero.
        if (m_nDeletedElsewhere == 0 || !m_source->m_bCounted) return;
        m_source->m_nEntryCount = std::max(0, m_source->m_nEntryCount - m_nDeletedElsewhere);
        m_source->m_nMarkedCount = std::max(0, m_source->m_nMarkedCount - m_nDeletedMarked);
        m_nDeletedElsewhere = m_nDeletedMarked = 0;
    }

    void FilterWalk() {
        std::unique_ptr<CDictRecord> rs(m_source->GetSubRecord(m_selection.Filter()));
        // MoveFirst fails on a recordset without rows, so an empty selection skips it and the loop
        // below ends at once.
        if (!rs->IsEmpty()) rs->MoveFirst();
        while (!rs->IsBOF() && !rs->IsEOF()) {
            if (m_selection.Passes(*rs)) HandOver(rs.get(), deleteOther);
            // Needed after a delete as well: the deleted entry stays current until the recordset
            // moves on.
            rs->MoveNext();
        }
        rs->Close();
    }

    // Walks the list's own recordset, because the search methods of the document move that one.
    // Each round searches, hands the found entry over and steps past it.
    void FinderWalk() {
        const short layout = m_view.m_nStenoLayout;
        const int kind = m_dlg.m_nKind;
        const CString typed = kind == K::kindPartialSteno ? m_dlg.m_strPartialSteno
                              : kind == K::kindAnySteno   ? m_dlg.m_strAnySteno
                                                          : m_dlg.m_strStroke;
        CSteno steno;
        steno.SetString(typed, layout);
        // Without a typed stroke there is nothing to search for, and steno[0] below would have no
        // stroke to read.
        if (steno.IsEmpty()) return;
        const CStroke first = steno[0];
        // The inverted stroke holds the keys that were not typed; the searches use it to rule out
        // strokes with other keys.
        CStroke others = first;
        others.Invert();
        CGlossaristDoc* doc = m_view.GetDocument();
        if (m_source->IsEmpty()) return;
        m_source->MoveFirst();
        for (;;) {
            int found = -1;
            switch (kind) {
                // Passes an empty second stroke, so other keys are not ruled out: a stroke that
                // holds the typed keys among more of them can still match.
                case K::kindPartialSteno: found = doc->SearchStrokeAny(first, CStroke(), TRUE, FALSE); break;
                case K::kindAnySteno: found = doc->SearchStrokeEvery(CStroke(), others, TRUE); break;
                default:
                    found = m_dlg.m_nStrokeMatch == K::strokeContain ? doc->SearchStrokeAny(first, others, TRUE, TRUE)
                                                                     : doc->SearchStrokeLast(first, others, TRUE, TRUE);
                    break;
            }
            if (found < 0) break;
            HandOver(m_source, deleteListed);
            // Steps off the entry just handled, deleted or not, so the next search goes on behind
            // it.
            m_source->MoveNext();
        }
    }

    CGlossaristView& m_view;
    // The list's recordset, owned by the view; the target recordset is closed by RunCopyMove, so
    // neither is released here.
    CDictRecord* m_source;
    CDictRecord* m_target;
    const CCopyMoveDlg& m_dlg;
    BOOL m_bMove;
    CCopyMoveSelection m_selection;
    BOOL m_bSourceHasCreated = FALSE;
    // Entries offered to the target, whether or not it took them; m_nAdded counts those it took.
    int m_nHanded = 0;
    int m_nAdded = 0;
    int m_nFailedSide = 0;
    int m_nDeletedElsewhere = 0;
    int m_nDeletedMarked = 0;
    CGlossaristBatch::Outcome m_outcome = CGlossaristBatch::outcomeCommitted;
    CString m_strError;
};

// Writes to the status line of the view's frame, or through the application's interface when the
// view has no frame.
void Status(CGlossaristView& view, const CString& text) {
    if (CFrameWnd* frame = view.GetParentFrame())
        frame->SetMessageText(text);
    else
        AfxGetUI()->SetStatusText(text);
}

// Uses the count when the list keeps one, and otherwise opens the marked entries just to see
// whether there is one.
BOOL AnyMarked(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    if (rs->m_bCounted) return rs->GetMarkedCount() > 0;
    std::unique_ptr<CDictRecord> marked(view.GetMarkedRecordset());
    const BOOL any = marked && !marked->IsEmpty();
    if (marked) marked->Close();
    return any;
}

// Creates the dictionary when the path does not exist. An existing one is first opened without a
// password, and the program's password is tried only if that is the reason for the refusal; other
// errors go to the caller.
void OpenTarget(CDictionary& target, const CString& path) {
    if (!AfxFileExists(path)) {
        target.Create(path);
        return;
    }
    try {
        target.Open(path, FALSE, FALSE, "");
    } catch (const CDaoException& e) {
        if (e.GetErrorCode() != DAOERR_BAD_PASSWORD) throw;
        target.Open(path, FALSE, FALSE, CDictionary::GetPasswordConnect());
    }
}

// Carries out either command: dialog, safety copy for a move, choice of target, walk, then cleanup
// and report. nMode 0 moves, other values copy.
void RunCopyMove(CGlossaristView& view, int nMode) {
    const BOOL move = nMode == 0;
    CTessalyData settings;
    // The target has a workspace of its own, so its transaction can be committed or undone apart
    // from the source's. Declared before the dictionary that uses it, it is destroyed after it.
    CDaoWorkspace targetSpace;
    CDictionary target;
    target.m_pWorkspace = &targetSpace;
    CDictRecord* source = view.GetDictRecord();
    if (source == nullptr) return;

    const BOOL onSelected = view.PositionOnSelected();
    CCopyMoveDlg dlg(nMode, &view);
    dlg.m_nStenoLayout = view.m_nStenoLayout;
    dlg.m_nCountValue = onSelected ? std::max(source->GetTranCount(), 0) : 0;
    if (AnyMarked(view)) dlg.m_nKind = CCopyMoveDlg::kindMarked;
    if (dlg.DoModal() != IDOK) return;
    // The dialog can return "Selected entry" though the list had none to stand on.
    if (dlg.m_nKind == CCopyMoveDlg::kindSelected && !onSelected) return;

    CGlossaristDoc* doc = view.GetDocument();
    const CString sourcePath = doc->GetPathName();
    if (move) {
        Status(view, "Backing up dictionary...");
        BOOL copied;
        {
            CWaitCursor wait;
            copied = GlossaristMakeOldCopy(sourcePath);
        }
        if (copied) {
            Status(view, "Dictionary backup complete.");
        } else if (AfxMessageBox("The current dictionary could not be backed up.  Do you wish to move the entries anyway?",
                                 MB_YESNO | MB_ICONQUESTION) != IDYES) {
            Status(view, "Move operation aborted by user.");
            return;
        } else {
            Status(view, "Continuing move operation without dictionary backup.");
        }
    }

    CFileDialog fileDlg(TRUE, "dct", nullptr, OFN_CREATEPROMPT | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        "Dictionaries (*.dct)|*.dct||", &view);
    // Must stay a named variable: the dialog structure keeps only a pointer to its text until
    // DoModal has run.
    const CString folder = settings.GetDictionaryDir();
    fileDlg.m_ofn.lpstrInitialDir = folder;
    fileDlg.m_ofn.lpstrTitle = move ? "Choose a Dictionary to Move To" : "Choose a Dictionary to Copy To";
    if (fileDlg.DoModal() != IDOK) {
        if (move) Status(view, "Move operation aborted by user.");
        return;
    }
    const CString targetPath = fileDlg.GetPathName();
    // Tested before the target is opened, so a dictionary is never read and written as its own
    // target.
    if (GlossaristSameFile(targetPath, sourcePath)) {
        AfxMessageBox(move ? "You cannot move a dictionary to itself." : "You cannot copy a dictionary to itself.",
                      MB_OK | MB_ICONSTOP);
        return;
    }

    int handed = 0;
    BOOL failed = FALSE;
    CString failure;  // the one message of a failed run
    // What the list's recordset counted, for a run that is undone.
    const int entryCount = source->m_nEntryCount, markedCount = source->m_nMarkedCount;
    const BOOL counted = source->m_bCounted;
    // Brings the list's recordset back in line after a rollback. The counts are set after Requery,
    // so they end up as they were before the walk even if Requery throws.
    auto undoSource = [&] {
        try {
            source->Requery();
        } catch (const CDaoException&) {
        }
        source->m_nEntryCount = entryCount;
        source->m_nMarkedCount = markedCount;
        source->m_bCounted = counted;
    };
    const CString nothing = move ? "Nothing was moved; the dictionary is as it was." : "Nothing was copied.";
    // A target that this run creates is removed again when the run fails with nothing kept in it.
    const BOOL newTarget = !AfxFileExists(targetPath);
    BOOL targetKept = FALSE;
    {
        std::unique_ptr<CCopyMoveRun> run;
        try {
            OpenTarget(target, targetPath);
            CDictRecord* rs = target.OpenDictRecord(dbOpenTable);
            if (rs != nullptr) {
                CWaitCursor wait;
                run = std::make_unique<CCopyMoveRun>(view, rs, dlg);
                BOOL ok = FALSE;
                try {
                    ok = run->Run(view);
                } catch (...) {
                    // Closes the target recordset before the error travels on; the normal path
                    // closes it just below.
                    target.CloseDictRecord(rs);
                    throw;
                }
                target.CloseDictRecord(rs);
                if (!ok) {
                    failed = TRUE;
                    if (run->GetOutcome() == CGlossaristBatch::outcomePartly) {
                        // The target kept the entries; the deletes from this dictionary were undone.
                        targetKept = TRUE;
                        failure.Format("The entries were copied to\n%s\nbut could not be removed from this dictionary: %s\n"
                                       "They are now in both dictionaries.",
                                       targetPath.GetString(), run->GetError().GetString());
                    } else {
                        failure.Format("%s could not be saved: %s\n%s", targetPath.GetString(),
                                       run->GetError().GetString(), nothing.GetString());
                    }
                    undoSource();
                }
                GlossaristShowFirstRow(view);
            }
        } catch (const CDaoException& e) {
            failed = TRUE;
            // Without a run the error came from opening the target, and the source has not been
            // touched.
            if (run) undoSource();
            // For "no current record" the failure text stays empty, so the run ends with the
            // status line alone and no message box.
            if (e.GetErrorCode() != DAOERR_NO_CURRENT_RECORD) {
                // The dictionary that refused the write is named, with the reason.
                const CString& refused = run && run->FailedSide() == 2 ? sourcePath : targetPath;
                failure.Format(move ? "Error Moving to Dictionary\n%s\n%s" : "Error Copying to Dictionary\n%s\n%s",
                               GlossaristWriteFailure(refused, e).GetString(), nothing.GetString());
            }
            GlossaristShowFirstRow(view);
        }
        handed = run && !failed ? run->Added() : 0;
    }
    CString fullPath = targetPath;
    if (target.IsOpen()) {
        AfxGetFullPath(target.GetName(), fullPath);
        try {
            target.Close();
        } catch (const CDaoException&) {
        }
    }
    // Comes after the close, since an open file may not be removable. After a partly committed
    // move the new target holds the entries and must stay.
    if (failed && newTarget && !targetKept && AfxFileExists(targetPath)) AfxUnlink(targetPath);
    if (failed) {
        if (!failure.IsEmpty()) AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
        Status(view, move ? "The move failed." : "The copy failed.");
        return;
    }
    // The second instance is started once this one has closed the target, and it gets the full
    // path because its working folder may differ.
    if (dlg.m_bOpenOnCompletion && !GlossaristStartProgram(GlossaristProgramPath(), {fullPath, "/NOFORMAT"})) {
        CString text;
        text.Format("The program could not be started on\n%s", fullPath.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    CString text;
    text.Format(move ? "Moved %d entries" : "Copied %d entries", handed);
    Status(view, text);
}

const CGlossaristCommandRegistration g_commands{
    {ID_EDIT_COPY_TO, &GlossaristCopyToDictionary, nullptr},
    {ID_EDIT_MOVE_TO, &GlossaristMoveToDictionary, nullptr},
};

}  // namespace

// The numbers 1 and 0 are also the dialog's m_nMode, where 0 stands for a move.
void GlossaristCopyToDictionary(CGlossaristView& view) { RunCopyMove(view, 1); }

void GlossaristMoveToDictionary(CGlossaristView& view) { RunCopyMove(view, 0); }
