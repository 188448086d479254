#pragma once
// The trainer's document: a theory-course lesson (opening, reading and saving are the lesson
// document's) plus the student's practice strokes from the live writer, which are never written
// into the lesson and live as long as the document object (the single-document template reuses
// it for every lesson of a run).
#include "storage/CorvanaDoc.h"

class CHalvetteDoc : public CCorvanaDoc
{
    DECLARE_DYNCREATE(CHalvetteDoc)

public:
    // The transcript document's Append File shares its command number with the trainer's
    // audio index command, which the browser handles; the trainer appends no files.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID == ID_FILE_APPEND)
            return FALSE;
        return CCorvanaDoc::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    // Practice stroke states.
    enum
    {
        PracticeWritten = 1,  // written by the student during realtime practice
        PracticePause = 2,    // equalled the pause stroke and was taken as Listen
        PracticeDone = 3,     // retired from the current exercise
    };
    // Hint sent when a practice stroke was appended.
    static constexpr LPARAM HintPracticeStrokeAdded = 1006;

    CHalvetteDoc();
    ~CHalvetteDoc() override;

    static CRuntimeClass* GetThisClass() { return &classCHalvetteDoc; }

    // The lesson audio beside the lesson is a ".wav" file.
    CString GetMediaExtension() override;

    // Appends a stroke in state 1 under the document lock, then sends hint 1006.
    void AddPracticeStroke(CStroke stroke);
    int GetPracticeStrokeCount() const;
    // An empty stroke (no keys, time 0, elapsed 0) when i is out of range.
    CStroke GetPracticeStroke(int i) const;
    // Time 0 when i is out of range.
    CTime32 GetPracticeStrokeTime(int i) const;
    // These throw the framework's invalid-argument exception for an index out of range.
    int GetPracticeStrokeState(int i) const;
    void SetPracticeStrokeState(int i, int nState);
    int GetPracticeStenoLink(int i) const;
    CDocTranInfo GetPracticeTranInfo(int i) const;
    void SetPracticeTranInfo(int i, const CDocTranInfo& info);
    // i equal to the count appends.
    void InsertPracticeStroke(int i, const CDocTranInfo& info);
    void RemovePracticeStroke(int i);
    void ClearPracticeStrokes();
    // State 3 on every stroke that is neither a pause stroke (2) nor done (3), under the lock.
    void MarkPracticeStrokesDone();

    // The Save As dialog for "rtf" or "stn", then the file of the chosen extension. TRUE only
    // when a file was written; FALSE when the user cancelled or the write failed (the failure
    // shown to the user).
    BOOL SavePracticeStrokes(CString strExtension);
    // The strokes' RTF steno groups only (no header, no closing brace), in the document's layout.
    BOOL WriteRtfSteno(LPCTSTR lpszPath);
    // The 8-byte steno-file records, each with the student flag set; no header.
    BOOL WriteStenoFile(LPCTSTR lpszPath);

    short GetStenoLayout() const { return m_nStenoLayout; }

protected:
    CArray<CDocTranInfo, const CDocTranInfo&> m_practiceStrokes;
    short m_nStenoLayout = 0;

private:
    void CheckPracticeIndex(int i, bool bInsert = false) const;
    // Writes every stroke through pWrite into a file that replaces lpszPath only when complete.
    template <class Write>
    BOOL WritePracticeFile(LPCTSTR lpszPath, Write pWrite);
};
