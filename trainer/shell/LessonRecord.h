#pragma once
// The lesson download's own record, kept in the lessons folder beside the lessons: for every file
// it downloaded (by its path in the lessons folder), what the server's listing said of it when it
// was fetched (the server's path as the server spells it, the size and the time) and what the
// local file was once written (size and modification time). A later listing that differs from
// the record means the server's copy changed; a local file that differs from it means the
// student changed it. A file with no record is the student's own.
//
// The record is one text file of lines, written atomically; reading it is defensive: a missing
// or unreadable file, a file of another kind and any damaged line give no record, so that no
// file of the student's is ever taken for one this program wrote.
#include "ferrylink/FTPDataTypes.h"

#include <cstdint>
#include <map>
#include <string>

class CLessonRecord {
public:
    struct CItem {
        std::string strRemote;           // the server's path of the file (its own bytes)
        long long nSize = -1;            // what the listing said: size ...
        int nTimeKind = nsFTP::CFTPFileStatus::mttUnknown;  // ... and time (CFTPFileStatus::T_enMTimeType)
        std::int64_t nTime = 0;
        long long nLocalSize = -1;       // the local file as written; -1: the local file is the student's
        std::int64_t nLocalTimeNs = 0;   // its modification time in nanoseconds
    };
    // A local file as it is now.
    struct CLocal {
        bool bExists = false;  // a regular file (links are not)
        long long nSize = 0;
        std::int64_t nTimeNs = 0;
        unsigned long long nDevice = 0, nInode = 0;
        bool Same(const CLocal& other) const {
            return bExists == other.bExists && nSize == other.nSize && nTimeNs == other.nTimeNs &&
                   nDevice == other.nDevice && nInode == other.nInode;
        }
    };

    // The record's file in the lessons folder; names starting with it (its temporary files too)
    // are the record's, never lessons.
    static constexpr const char* kFileName = ".wrenfield-downloads";
    static bool IsRecordFile(const std::string& strName);
    // Bounds of what is read.
    static constexpr std::size_t kMaxBytes = 64u << 20;
    static constexpr std::size_t kMaxLine = 16 * 1024;

    // strLessonsFolder: the lessons folder (Windows-1252) with its separator at the end.
    void SetFolder(const std::string& strLessonsFolder);
    // Reads the file again (an empty record when it cannot be read or is of another kind).
    void Load();
    // Writes the file when something changed since it was read or written; false (with why)
    // when it could not be written (the old file stays).
    bool Save(std::string& strWhy);
    bool IsDirty() const { return m_bDirty; }

    // strRelative: the path below the lessons folder, "/" between the parts.
    const CItem* Find(const std::string& strRelative) const;
    void Set(const std::string& strRelative, const CItem& item);
    void Remove(const std::string& strRelative);
    std::size_t Size() const { return m_items.size(); }
    // Every path the record holds.
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& [path, item] : m_items) f(path, item);
    }

    // The record's relative path of a local path (Windows-1252, "\\" or "/"); empty when the
    // path is not inside the lessons folder.
    std::string Relative(const std::string& strLocalPath) const;
    // A local file as it is now (lstat; a link or anything but a regular file does not exist).
    static CLocal LocalState(const std::string& strLocalPath);

    // The listing agrees with the item: the same size and the same time, compared at the
    // coarser of the two precisions (a date without a clock time compares by its day); a time
    // unknown to either compares by size alone.
    static bool SameListing(const CItem& item, long long nSize, int nTimeKind, std::int64_t nTime);
    // The local file is the one this program wrote and nobody changed since.
    static bool Unchanged(const CItem& item, const CLocal& local);

private:
    std::string m_folder;
    std::map<std::string, CItem> m_items;
    bool m_bDirty = false;
};
