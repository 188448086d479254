/*
 * Saves and loads a lesson's named passages as a count followed by the entries. Both directions go
 * through the entry's Serialize, so its field order is the file format. The new file is committed
 * after the archive's Close has flushed its buffer, and an exception before that aborts it.
 */
#include "AudioIndexEntry.h"

#include "afx/file.h"

void CAudioIndexEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName;
    } else {
        CString name;
        ar >> name;
        m_strName = name.Left(kAudioIndexMaxName);
    }
    m_posStart.Serialize(ar);
    m_posEnd.Serialize(ar);
}

BOOL WriteAudioIndexFile(const CString& strPath, const CAudioIndexArray& entries)
{
    CAtomicFile file;
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::store, 4096);
        ar << static_cast<int>(entries.GetSize());
        for (INT_PTR i = 0; i < entries.GetSize(); ++i)
            const_cast<CAudioIndexEntry&>(entries[i]).Serialize(ar);
        ar.Close();
        file.Commit();
    } catch (CException&) {
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

AudioIndexRead ReadAudioIndexFile(const CString& strPath, CAudioIndexArray& entries)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        return AudioIndexRead::missing;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        int nCount = 0;
        ar >> nCount;
        // The count is only a promise: entries are read one by one while the file lasts.
        for (int i = 0; i < nCount; ++i) {
            // Fewer than 25 bytes (1 + 6 * 4) cannot hold an entry, so an oversized count stops
            // here with the earlier entries kept. A cut inside a longer entry surfaces as an
            // exception below.
            if (ar.BytesLeft() < static_cast<ULONGLONG>(kAudioIndexMinEntryBytes))
                return AudioIndexRead::truncated;
            CAudioIndexEntry entry;
            entry.Serialize(ar);
            entries.Add(entry);
        }
    } catch (CArchiveException&) {
        return AudioIndexRead::truncated;
    } catch (CFileException&) {
        return AudioIndexRead::truncated;
    }
    return AudioIndexRead::ok;
}
