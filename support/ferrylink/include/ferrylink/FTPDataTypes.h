#pragma once
// Value types of the FTP client kit: logon data, transfer representations and the file-status
// record of one listed or local file, with the suite's lesson-listing fields.
#include "ferrylink/SmartPointer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nsFTP {

constexpr unsigned short DEFAULT_FTP_PORT = 21;
inline const std::string ANONYMOUS_USER = "anonymous";

// Host, port and credentials of one server. The password is kept only here and handed to the
// connection; nothing logs it.
class CLogonInfo {
public:
    CLogonInfo() = default;
    CLogonInfo(const std::string& strHostname, unsigned short ushHostport = DEFAULT_FTP_PORT,
               const std::string& strUsername = ANONYMOUS_USER, const std::string& strPassword = "",
               const std::string& strAccount = "");
    void SetHost(const std::string& strHostname, unsigned short ushHostport = DEFAULT_FTP_PORT,
                 const std::string& strUsername = ANONYMOUS_USER, const std::string& strPassword = "",
                 const std::string& strAccount = "");

    const std::string& Hostname() const { return m_strHostname; }
    unsigned short Hostport() const { return m_ushHostport; }
    const std::string& Username() const { return m_strUsername; }
    const std::string& Password() const { return m_strPassword; }
    const std::string& Account() const { return m_strAccount; }

private:
    std::string m_strHostname;
    unsigned short m_ushHostport = DEFAULT_FTP_PORT;
    std::string m_strUsername = ANONYMOUS_USER;
    std::string m_strPassword;
    std::string m_strAccount;
};

// Representation type of a transfer: ASCII (line ends converted) or image (bytes as they are).
class CType {
public:
    static CType ASCII() { return CType('A'); }
    static CType Image() { return CType('I'); }
    char AsChar() const { return m_chType; }
    bool operator==(const CType& other) const = default;

private:
    explicit CType(char chType) : m_chType(chType) {}
    char m_chType;
};

class CRepresentation {
public:
    explicit CRepresentation(const CType& type) : m_type(type) {}
    const CType& Type() const { return m_type; }

private:
    CType m_type;
};

class CFTPFileStatus;
using TFTPFileStatusShPtr = nsSmartPointer::RCIPtr<CFTPFileStatus>;
using TFTPFileStatusShPtrVec = std::vector<TFTPFileStatusShPtr>;

// One entry of a listing (remote) or of the lessons folder (local).
class CFTPFileStatus {
public:
    enum T_enSizeType { stUnknown, stBinary, stASCII };
    enum T_enMTimeType { mttUnknown, mttLocal, mttRemoteMinute, mttRemoteDay };
    enum T_enIDType { idUnknown, idFull };

    CFTPFileStatus();
    CFTPFileStatus(const CFTPFileStatus&) = default;
    CFTPFileStatus& operator=(const CFTPFileStatus&) = default;
    virtual ~CFTPFileStatus();

    // Clears the record for reuse: texts empty, flags false, size -1, time 0, missing again,
    // no owner, and every child released.
    void Reset();

    void SetLocalPath(const std::string& strLocalPath);
    std::string GetLocalPath() const { return m_strLocalPath; }
    int IsDownloading() const { return m_bDownloading ? 1 : 0; }
    void SetDownloading(bool bDownloading) { m_bDownloading = bDownloading; }
    int IsMissing() const { return m_bMissing ? 1 : 0; }
    void SetMissing(bool bMissing) { m_bMissing = bMissing; }
    // The name ends in ".cvx" / ".wav", ignoring case.
    bool IsCvxFile() const;
    bool IsWavFile() const;

    // The name as shown and stored (Windows-1252, like every CString).
    const std::string& Name() const { return m_strName; }
    // The name as the server spells it (its own bytes), which commands to it carry.
    const std::string& RemoteName() const { return m_strRemoteName.empty() ? m_strName : m_strRemoteName; }
    const std::string& Path() const { return m_strPath; }  // remote folder it was listed from (server bytes)
    bool IsCwdPossible() const { return m_fTryCwd; }       // a folder
    bool IsRetrPossible() const { return m_fTryRetr; }
    T_enSizeType SizeType() const { return m_enSizeType; }
    long Size() const { return m_lSize; }  // bytes; -1 when not known
    T_enMTimeType MTimeType() const { return m_enModificationTimeType; }
    std::int64_t MTime() const { return m_mtime; }  // seconds since 1970 (UTC)
    const std::string& Attributes() const { return m_strAttributes; }
    const std::string& UID() const { return m_strUID; }
    const std::string& GID() const { return m_strGID; }
    const std::string& Link() const { return m_strLink; }
    T_enIDType IDType() const { return m_enIDType; }
    const std::string& ID() const { return m_strID; }

    // What the server's listing said of the entry (ListWrenfieldFiles): for an entry made from
    // the listing its own size and time, for a local entry the listing merged with the server's
    // (Size() stays the local file's). Not listed: sizes -1, time 0.
    bool IsListed() const { return m_bListed; }
    long ListedSize() const { return m_lListedSize; }
    T_enMTimeType ListedMTimeType() const { return m_enListedMTimeType; }
    std::int64_t ListedMTime() const { return m_listedMTime; }
    // A record for a file of the server stored under another local name (the lesson download's
    // copy beside a student's own file): the server's facts of source, shown and stored as
    // strLocalName, not missing yet, no local folder and no owner.
    static nsSmartPointer::RCIPtr<CFTPFileStatus> ServerFileAs(const CFTPFileStatus& source, const std::string& strLocalName);

    // The suite's fields, read and written directly by the lesson download.
    TFTPFileStatusShPtrVec m_children;            // entries inside a folder entry
    TFTPFileStatusShPtrVec* m_pOwnerList = nullptr;  // the list that holds this entry
    std::string m_strLocalPath;                   // local folder of the entry
    bool m_bDownloading = false;                  // a download of it runs
    bool m_bMissing = true;                       // the local copy is absent or out of date
    std::string m_strCopyOf;                      // a copy fetched beside the local file of this name

private:
    friend class CFTPListParse;
    friend class CFTPClient;

    std::string m_strName;
    std::string m_strRemoteName;
    std::string m_strPath;
    bool m_fTryCwd = false;
    bool m_fTryRetr = false;
    T_enSizeType m_enSizeType = stUnknown;
    long m_lSize = -1;
    T_enMTimeType m_enModificationTimeType = mttUnknown;
    std::int64_t m_mtime = 0;
    std::string m_strAttributes;
    std::string m_strUID;
    std::string m_strGID;
    std::string m_strLink;
    T_enIDType m_enIDType = idUnknown;
    std::string m_strID;
    bool m_bListed = false;
    long m_lListedSize = -1;
    T_enMTimeType m_enListedMTimeType = mttUnknown;
    std::int64_t m_listedMTime = 0;
};

// Orders a list of records for std::sort: folders first when asked, then by the criterion.
class CFTPFileStatusContainerSort {
public:
    class CSortCriteria {
    public:
        virtual ~CSortCriteria() = default;
        virtual bool Compare(const CFTPFileStatus& x, const CFTPFileStatus& y) const = 0;
    };
    // Names without regard to (ASCII) letter case.
    class CNameNoCase : public CSortCriteria {
    public:
        bool Compare(const CFTPFileStatus& x, const CFTPFileStatus& y) const override;
    };

    // The criterion must live as long as the sort that uses this object.
    CFTPFileStatusContainerSort(const CSortCriteria& criteria, bool fAscending = true, bool fDirFirst = true)
        : m_criteria(criteria), m_fAscending(fAscending), m_fDirFirst(fDirFirst) {}
    bool operator()(const TFTPFileStatusShPtr& x, const TFTPFileStatusShPtr& y) const;

private:
    const CSortCriteria& m_criteria;
    bool m_fAscending;
    bool m_fDirFirst;
};

}  // namespace nsFTP
