#pragma once
// Editing media record files by time range, the way a transcript's text is edited: copy a range
// into a buffer file, paste the buffer at a second, remove a range, cut, and insert a gap of
// time. Every edit writes a new copy beside the file, syncs it and renames it over the file, so
// a failure at any point leaves the file as it was (and the user is told).
#include "afx.h"
#include "time/Time32.h"

class CProgressDlg;

// "<folder>\<GUID>.<extension>": a name that no other file has, from a new random identifier.
CString CreateUniquePath(const CString& folder, const CString& extension);

class CTessMediaEditor {
public:
    explicit CTessMediaEditor(CString folder);
    CTessMediaEditor(const CTessMediaEditor&) = default;
    CTessMediaEditor& operator=(const CTessMediaEditor&) = default;

    CString GetMediaBufPath() const { return m_strBufPath; }
    int IsMediaExist() const;
    void DeleteMediaBuffers();

    // Copies the records from the first record of the second from up to the first record stamped
    // to or later into the buffer, stamped relative to from. 1, or 0 (busy, no record to start
    // from, a failed write).
    int Copy(CString path, CTime32 from, CTime32 to, CProgressDlg* progress);
    // Inserts the buffer's records at the second at; end only bounds the progress display.
    // 1, or 0 (busy, no buffer, formats differ, a failed write).
    int Paste(CString path, CTime32 at, CTime32 end, CProgressDlg* progress);
    // Removes the records from from up to to and moves later stamps back by to - from.
    int Remove(CString path, CTime32 from, CTime32 to, CProgressDlg* progress);
    int Cut(CString path, CTime32 from, CTime32 to, CProgressDlg* progress);
    // Moves the record at or after at and every later one on by span, with one record that
    // marks the gap's end. false when the file is missing, busy or cannot be rewritten.
    bool InsertSilence(CString path, const CTime32& at, const CTimeSpan32& span);

    // Attempts and pause of the open of a busy file (10 x 100 ms).
    static constexpr int kOpenAttempts = 10;
    static constexpr int kOpenRetryMs = 100;

private:
    CString m_strFolder;
    CString m_strBufPath;
};
