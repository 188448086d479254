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
    m_pOwnerList = nullptr;
    m_children.clear();
}

void CFTPFileStatus::SetLocalPath(const std::string& strLocalPath) {
    if (&strLocalPath != &m_strLocalPath) m_strLocalPath = strLocalPath;
}

bool CFTPFileStatus::IsCvxFile() const { return EndsWithNoCase(m_strName, ".cvx"); }
bool CFTPFileStatus::IsWavFile() const { return EndsWithNoCase(m_strName, ".wav"); }

bool CFTPFileStatusContainerSort::CNameNoCase::Compare(const CFTPFileStatus& x, const CFTPFileStatus& y) const {
    return std::lexicographical_compare(x.Name().begin(), x.Name().end(), y.Name().begin(), y.Name().end(),
                                        [](char a, char b) {
                                            return static_cast<unsigned char>(AfxAsciiLower(a)) <
                                                   static_cast<unsigned char>(AfxAsciiLower(b));
                                        });
}

bool CFTPFileStatusContainerSort::operator()(const TFTPFileStatusShPtr& x, const TFTPFileStatusShPtr& y) const {
    if (m_fDirFirst && x->IsCwdPossible() != y->IsCwdPossible()) return x->IsCwdPossible();
    return m_fAscending ? m_criteria.Compare(*x, *y) : m_criteria.Compare(*y, *x);
}

}  // namespace nsFTP
