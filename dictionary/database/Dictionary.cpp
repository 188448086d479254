#include "database/Dictionary.h"

#include "database/ConflictResRec.h"
#include "database/DictProperties.h"
#include "database/DictRecord.h"
#include "database/DictTables.h"
#include "settings/TessalyData.h"

#include "afx/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

IMPLEMENT_DYNAMIC(CPropRecord, CDaoRecordset)
IMPLEMENT_DYNAMIC(CDictionary, CDaoDatabase)

CString CPropRecord::m_strName = "Properties";
CString CPropRecord::m_strIndProperty = "PropertyIndex";

CPropRecord::CPropRecord(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}

void CPropRecord::SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase*) {
    DictDefineTable(pTableDef, m_strName, {{"Property", dbText, 255}, {"Value", dbText, 255}},
                    {{m_strIndProperty, {{"Property", FALSE}}, FALSE, FALSE, TRUE, FALSE}});
}

namespace {

// Month, day, year, hour, minute, second: two places each but the year.
const char* const kTimeFormat = "%m.%d.%Y %H:%M:%S";

CTime32 TimeFromText(const CString& text, CTime32 timeDefault) {
    long parts[6];
    int n = 0;
    const char* p = text.GetString();
    while (*p && n < 6) {
        while (*p == '.' || *p == ' ' || *p == ':') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != '.' && *p != ' ' && *p != ':') ++p;
        parts[n++] = std::strtol(CString(start, static_cast<int>(p - start)), nullptr, 10);
    }
    if (n < 6) return timeDefault;
    for (long v : parts)
        if (v < 0) return CTime32(-1);
    return CTime32(static_cast<unsigned long>(parts[2]), static_cast<unsigned long>(parts[0]),
                   static_cast<unsigned long>(parts[1]), static_cast<unsigned long>(parts[3]),
                   static_cast<unsigned long>(parts[4]), static_cast<unsigned long>(parts[5]), -1);
}

// The byte that the suite's programs lock: past the range the database engine locks for itself
// (from 1 GiB on, a few hundred bytes), so the two never meet. Locks beyond the end of a file
// are allowed and take no space.
constexpr off_t kHoldOffset = 0x50000000;

bool LockHoldByte(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kHoldOffset;
    fl.l_len = 1;
    fl.l_pid = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

CDictionary::CDictionary() = default;

CDictionary::~CDictionary() {
    try {
        if (IsOpen()) Close();
    } catch (...) {
    }
    Release();
}

void CDictionary::Open(LPCTSTR lpszName, BOOL bExclusive, BOOL bReadOnly, LPCTSTR lpszConnect) {
    // A file opened read-only is never changed, not even an empty one.
    if (!bReadOnly) DictReplaceEmptyFile(*this, lpszName);
    // The lock comes first: a file held exclusively by another program is not opened at all,
    // and the engine then opens the file the lock stands on.
    Hold(lpszName);
    try {
        CDaoDatabase::Open(lpszName, bExclusive, bReadOnly, lpszConnect);
    } catch (...) {
        Release();
        throw;
    }
}

namespace {

// The descriptor still names the file at the path (not one renamed away meanwhile).
bool SameFileAsPath(int fd, const CString& strName) {
    struct stat a {}, b {};
    return fstat(fd, &a) == 0 && AfxStat(strName, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void CDictionary::Hold(const CString& strName) {
    Release();
    // A lock check of another program holds the byte for a moment only; a compaction or format
    // update holds it until it is done, and its file may be replaced under the path meanwhile.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Open for writing where it may be, so the lock can be made exclusive later.
        int fd = AfxOpen(strName, O_RDWR | O_CLOEXEC);
        if (fd < 0) fd = AfxOpen(strName, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;  // the engine reports the missing or unreadable file
        if (LockHoldByte(fd, F_RDLCK)) {
            if (SameFileAsPath(fd, strName)) {
                m_nHoldFd = fd;
                return;
            }
            close(fd);
            continue;
        }
        const int error = errno;
        close(fd);
        if (error != EAGAIN && error != EACCES) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AfxThrowDaoError(DAOERR_FILE_IN_USE, strName);
}

void CDictionary::Release() {
    if (m_nHoldFd < 0) return;
    close(m_nHoldFd);
    m_nHoldFd = -1;
}

BOOL CDictionary::HoldExclusively() {
    if (m_nHoldFd < 0) return FALSE;
    return LockHoldByte(m_nHoldFd, F_WRLCK) ? TRUE : FALSE;
}

void CDictionary::HoldShared() {
    if (m_nHoldFd >= 0) LockHoldByte(m_nHoldFd, F_RDLCK);
}

int CDictionary::DetachHold() {
    const int fd = m_nHoldFd;
    m_nHoldFd = -1;
    return fd;
}

BOOL CDictionary::IsHeldByAnotherProgram(CString strName) {
    const int fd = AfxOpen(strName, O_RDWR | O_CLOEXEC);
    if (fd < 0) return FALSE;
    const bool free = LockHoldByte(fd, F_WRLCK);
    const int error = errno;
    close(fd);  // also lets go of the exclusive lock
    return !free && (error == EAGAIN || error == EACCES) ? TRUE : FALSE;
}

BOOL CDictionaryHold::Take(const CString& strName) {
    Release();
    const int fd = AfxOpen(strName, O_RDWR | O_CLOEXEC);
    if (fd < 0) return FALSE;
    if (!LockHoldByte(fd, F_WRLCK)) {
        close(fd);
        return FALSE;
    }
    m_nFd = fd;
    return TRUE;
}

void CDictionaryHold::Adopt(int nFd) {
    Release();
    m_nFd = nFd;
}

void CDictionaryHold::Release() {
    if (m_nFd < 0) return;
    close(m_nFd);
    m_nFd = -1;
}

void CDictionary::Create(CString strName) {
    CDaoDatabase::Create(strName, dbLangGeneral, 0);
    Hold(strName);
}

void CDictionary::Close() {
    DictReleaseTableDef(m_pDictTableDef);
    DictReleaseTableDef(m_pPropTableDef);
    DictReleaseTableDef(m_pConflictTableDef);
    if (IsOpen()) CDaoDatabase::Close();
    Release();
}

CDictRecord* CDictionary::OpenDictRecord(int nOpenType) {
    CDaoTableDef* td = DictTableDef(this, m_pDictTableDef, CDictRecord::m_strName, &CDictRecord::SetTableDef);
    CDictRecord* rs = DictOpenRecordset(new CDictRecord(this), td, nOpenType, CDictRecord::m_strIndSteno);
    ++m_nOpenDictRecords;
    return rs;
}

void CDictionary::CloseDictRecord(CDictRecord*& pRecord) {
    if (!pRecord) return;
    DictCloseRecordset(pRecord);
    --m_nOpenDictRecords;
}

CPropRecord* CDictionary::OpenPropRecord() {
    CDaoTableDef* td = DictTableDef(this, m_pPropTableDef, CPropRecord::m_strName, &CPropRecord::SetTableDef);
    return DictOpenRecordset(new CPropRecord(this), td, dbOpenTable, CPropRecord::m_strIndProperty);
}

void CDictionary::ClosePropRecord(CPropRecord*& pRecord) { DictCloseRecordset(pRecord); }

CKRConflictResRec* CDictionary::OpenConflictResRec(int nOpenType) {
    CDaoTableDef* td =
        DictTableDef(this, m_pConflictTableDef, CKRConflictResRec::m_strName, &CKRConflictResRec::SetTableDef);
    return DictOpenRecordset(new CKRConflictResRec(this), td, nOpenType, CKRConflictResRec::m_strIndexSteno);
}

void CDictionary::CloseConflictResRec(CKRConflictResRec*& pRecord) { DictCloseRecordset(pRecord); }

CString CDictionary::GetProperty(CString strName, CString strDefault) {
    return DictGetProperty(*this, strName, strDefault);
}

CTime32 CDictionary::GetProperty(CString strName, CTime32 timeDefault) {
    // A name of no row and a value of no time both give the default.
    const CString text = GetProperty(strName, CString());
    return TimeFromText(text, timeDefault);
}

void CDictionary::SetProperty(CString strName, CString strValue) { DictSetProperty(*this, strName, strValue); }

void CDictionary::SetProperty(CString strName, int nValue) { SetProperty(strName, DictIntegerText(nValue)); }

void CDictionary::SetProperty(CString strName, CTime32 time) { SetProperty(strName, time.Format(kTimeFormat)); }

CString CDictionary::GetShortName() {
    const CString path = AfxNormalizePath(GetName());
    return path.Mid(path.ReverseFind('/') + 1);
}

CString CDictionary::GetPasswordConnect() {
    CTessalyData settings;
    return CString(";PWD=") + settings.GetDictionaryPassword();
}
