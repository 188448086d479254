// The theory-course lesson document: a transcript whose pages, stroke tracks, extended stroke
// information and comments live in course streams of their own, while the transcript streams
// of the same file hold a notice page and placeholders for readers that only know transcripts.
#pragma once

#include "model/TranscriptDoc.h"

#include <vector>

class CCorvanaDoc : public CTranscriptDoc
{
    DECLARE_DYNCREATE(CCorvanaDoc)

public:
    // The course streams, after the transcript's own in the stream-name table.
    enum COURSE_STREAM
    {
        CourseStreamPageInfo2 = NumStreams,
        CourseStreamStenoInfo2,
        CourseStreamRawStenoInfo2,
        CourseStreamPageInfo,
        CourseStreamStenoInfo,
        CourseStreamRawStenoInfo,
        CourseStreamExtendedDocTranInfo,
        CourseStreamDocTranInfoComments,
    };
    // The profile value that holds the web address of the course notice's last line.
    static constexpr const char* NoticeSection = "Corvana";
    static constexpr const char* NoticeAddressEntry = "Notice Address";

    CCorvanaDoc();
    CCorvanaDoc(const CCorvanaDoc& other);
    ~CCorvanaDoc() override;

    static CRuntimeClass* GetThisClass() { return &classCCorvanaDoc; }

    // Opens a lesson only when the whole file reads: the file is read once into a scratch
    // document first, so a file that cannot be opened leaves this document, its path and its
    // modified flag as they were. A failure is told to the user once, in plain words.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // A ".cvx" path is saved in the lesson layout (SaveCorvanaStorage); other extensions go to
    // the transcript document's save.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // While a collector is set, reports go into it instead of message boxes.
    void ReportMessage(CString strText, int n1, int n2, int n3, int n4) override;

    // Why the lesson file cannot be opened, in words for the user (first line) and the detail
    // found; empty when it reads whole. Reads the file into a scratch document; this document
    // does not change.
    static CString CheckLessonFile(const char* pszPath);
    // The level a save of this lesson writes: the level it was read at, at least the course's.
    short GetLessonSaveLevel() const;
    static constexpr short LessonLevel = 220;

    // Empties the document and reads a lesson file; nonzero when every required part was read.
    // Takes no lock, sends no hint, leaves the path name and the modified flag alone.
    int OpenCorvanaStorage(const char* pszPath);
    // Writes the document as a lesson file at nLevel with nVersion in its file information.
    // The file is built whole in memory and replaces the old one only when every part was
    // written, so a failed save keeps the previous lesson.
    int SaveCorvanaStorage(const char* pszPath, short nLevel, short nVersion);

    // The lines of the notice a plain transcript reader finds, and of the one a reader of the
    // first course generation finds.
    static CString NoticeLine(int n);
    static constexpr const char* NewerVersionNotice = "You need a newer version of Wrenfield to view this file.";

protected:
    int OpenCorvanaStoragePageInfo(IStorage*& pStorage);
    int OpenCorvanaStorageRawStenoInfo(IStorage*& pStorage);
    int OpenCorvanaStorageStenoInfo(IStorage*& pStorage, int bRawRead);
    void OpenCorvanaStorageExtendedDocTranInfo(IStorage*& pStorage);
    void OpenCorvanaStorageDocTranInfoComments(IStorage*& pStorage);

    int SaveCorvanaStoragePageInfo(IStorage*& pStorage, short nLevel);
    int SaveCorvanaStorageStenoInfo(IStorage*& pStorage, short nLevel);
    int SaveCorvanaStorageRawStenoInfo(IStorage*& pStorage, short nLevel);
    int SaveCorvanaStorageExtendedDocTranInfo(IStorage*& pStorage, short nLevel);
    int SaveCorvanaStorageDocTranInfoComments(IStorage*& pStorage, short nLevel);
    int ReplaceCorvanaStoragePageInfo(IStorage*& pStorage, short nLevel);
    int ReplaceCorvanaStorageStenoInfo(IStorage*& pStorage, short nLevel);
    int ReplaceCorvanaStorageRawStenoInfo(IStorage*& pStorage, short nLevel);
    int ReplaceRegularStoragePageInfo(IStorage*& pStorage, short nLevel);
    int ReplaceRegularStorageStenoInfo(IStorage*& pStorage, short nLevel);
    int ReplaceRegularStorageRawStenoInfo(IStorage*& pStorage, short nLevel);
    int ReplaceRegularStorageExtendedDocTranInfo(IStorage*& pStorage, short nLevel);
    int ReplaceRegularStorageDocTranInfoComments(IStorage*& pStorage, short nLevel);

private:
    void CreateCourseStreamNames();
    // Reports collected while a scratch read runs.
    std::vector<CString>* m_pReports = nullptr;
};
