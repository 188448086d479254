/*
 * Holds the login details for one FTP server, the record for one remote file or folder, and the
 * comparison that sorts such records. A record starts out with its size and time marked unknown
 * and is filled in afterwards, for example by the listing parser, while ServerFileAs derives a
 * second record from what the server told about the first. The sorter works on shared pointers and
 * hands the name comparison to its criterion.
 */
#include "ferrylink/FTPDataTypes.h"

#include "NameText.h"

namespace nsFTP {

CLogonInfo::CLogonInfo(const std::string& strHostname, unsigned short ushHostport, const std::string& strUsername,
                       const std::string& strPassword, const std::string& strAccount) {
    SetHost(strHostname, ushHostport, strUsername, strPassword, strAccount);
}

void CLogonInfo::SetHost(const std::string& strHostname, unsigned short ushHostport, const std::string& strUsername,
                         const std::string& strPassword, const std::string& strAccount) {
    m_strHostname = strHostname;
    m_ushHostport = ushHostport;
    m_strUsername = strUsername;
    m_strPassword = strPassword;
    m_strAccount = strAccount;
}

CFTPFileStatus::CFTPFileStatus() { Reset(); }

CFTPFileStatus::~CFTPFileStatus() = default;

// The constructor and the listing parser both rely on this, so a field left out here would carry
// one entry's value into the next parse.
void CFTPFileStatus::Reset() {
    m_strName.clear();
    m_strRemoteName.clear();
    m_strPath.clear();
    m_fTryCwd = false;
    m_fTryRetr = false;
    m_enSizeType = stUnknown;
    m_lSize = -1;
    m_enModificationTimeType = mttUnknown;
    m_mtime = 0;
    m_strAttributes.clear();
    m_strUID.clear();
    m_strGID.clear();
    m_strLink.clear();
    m_enIDType = idUnknown;
    m_strID.clear();
    m_strLocalPath.clear();
    m_bDownloading = false;
    m_bMissing = true;
    m_strCopyOf.clear();
    m_pOwnerList = nullptr;
    m_children.clear();
    m_bListed = false;
    m_lListedSize = -1;
    m_enListedMTimeType = mttUnknown;
    m_listedMTime = 0;
}

// Purely local state, such as the local path, children and download flag, keeps its Reset value in
// the copy.
TFTPFileStatusShPtr CFTPFileStatus::ServerFileAs(const CFTPFileStatus& source, const std::string& strLocalName) {
    auto copy = std::make_shared<CFTPFileStatus>();
    copy->m_strName = strLocalName;
    copy->m_strRemoteName = source.RemoteName();
    copy->m_strPath = source.m_strPath;
    copy->m_fTryRetr = source.m_fTryRetr;
    copy->m_enSizeType = source.m_enSizeType;
    // Once a listing was recorded, its size and time win: with m_lSize 10 and m_lListedSize 25 the
    // copy gets 25.
    copy->m_lSize = source.m_bListed ? source.m_lListedSize : source.m_lSize;
    copy->m_enModificationTimeType = source.m_bListed ? source.m_enListedMTimeType : source.m_enModificationTimeType;
    copy->m_mtime = source.m_bListed ? source.m_listedMTime : source.m_mtime;
    copy->m_strAttributes = source.m_strAttributes;
    copy->m_bListed = source.m_bListed;
    copy->m_lListedSize = source.m_lListedSize;
    copy->m_enListedMTimeType = source.m_enListedMTimeType;
    copy->m_listedMTime = source.m_listedMTime;
    return copy;
}

void CFTPFileStatus::SetLocalPath(const std::string& strLocalPath) {
    if (&strLocalPath != &m_strLocalPath) m_strLocalPath = strLocalPath;
}

bool CFTPFileStatus::IsCvxFile() const { return EndsWithNoCase(m_strName, ".cvx"); }
bool CFTPFileStatus::IsWavFile() const { return EndsWithNoCase(m_strName, ".wav"); }

bool CFTPFileStatusContainerSort::CNameNoCase::Compare(const CFTPFileStatus& x, const CFTPFileStatus& y) const {
    return std::lexicographical_compare(x.Name().begin(), x.Name().end(), y.Name().begin(), y.Name().end(),
                                        [](char a, char b) {
                                            // Comparing as unsigned puts bytes above 127 after
                                            // ASCII, whatever the sign of plain char.
                                            return static_cast<unsigned char>(AfxAsciiLower(a)) <
                                                   static_cast<unsigned char>(AfxAsciiLower(b));
                                        });
}

bool CFTPFileStatusContainerSort::operator()(const TFTPFileStatusShPtr& x, const TFTPFileStatusShPtr& y) const {
    if (m_fDirFirst && x->IsCwdPossible() != y->IsCwdPossible()) return x->IsCwdPossible();
    // Descending order swaps the operands instead of negating the result, so equal names still
    // compare false both ways, as std::sort requires. Folders stay first in either direction.
    return m_fAscending ? m_criteria.Compare(*x, *y) : m_criteria.Compare(*y, *x);
}

}  // namespace nsFTP
