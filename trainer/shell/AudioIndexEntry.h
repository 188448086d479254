#pragma once
// A named passage of a lesson (the audio index), and the lesson's ".adx" file: a 32-bit count,
// then each entry as its archive string name and two positions (page, line, column each).
#include "afx/archive.h"
#include "model/DocPosition.h"

class CAudioIndexEntry : public CObject
{
public:
    CAudioIndexEntry() = default;
    CAudioIndexEntry(const CString& strName, const CDocPosition& posStart, const CDocPosition& posEnd)
        : m_strName(strName), m_posStart(posStart), m_posEnd(posEnd)
    {
    }
    CAudioIndexEntry(const CAudioIndexEntry& other)
        : CObject(), m_strName(other.m_strName), m_posStart(other.m_posStart), m_posEnd(other.m_posEnd)
    {
    }
    CAudioIndexEntry& operator=(const CAudioIndexEntry& other)
    {
        m_strName = other.m_strName;
        m_posStart = other.m_posStart;
        m_posEnd = other.m_posEnd;
        return *this;
    }
    ~CAudioIndexEntry() override = default;

    CString GetName() const { return m_strName; }
    CDocPosition GetStartPos() const { return m_posStart; }
    CDocPosition GetEndPos() const { return m_posEnd; }
    void SetName(const CString& strName) { m_strName = strName; }
    void SetStartPos(const CDocPosition& pos) { m_posStart = pos; }
    void SetEndPos(const CDocPosition& pos) { m_posEnd = pos; }

    // No class tag: the name, then the start and end positions.
    void Serialize(CArchive& ar) override;

    CString m_strName;
    CDocPosition m_posStart;
    CDocPosition m_posEnd;
};

using CAudioIndexArray = CArray<CAudioIndexEntry, const CAudioIndexEntry&>;

// The smallest stored entry: an empty name (1 byte) and six 32-bit numbers.
constexpr int kAudioIndexMinEntryBytes = 1 + 6 * 4;
// Longest entry name kept from a file: the naming dialog's 40 characters.
constexpr int kAudioIndexMaxName = 40;

// Writes the count and every entry to strPath, replacing the file only once all of it is
// written. FALSE when the file cannot be made.
BOOL WriteAudioIndexFile(const CString& strPath, const CAudioIndexArray& entries);

enum class AudioIndexRead
{
    ok,
    missing,    // no file: nothing read
    truncated,  // the file ends before its count says: the entries before the cut are kept
};
// Appends the file's entries to entries.
AudioIndexRead ReadAudioIndexFile(const CString& strPath, CAudioIndexArray& entries);
