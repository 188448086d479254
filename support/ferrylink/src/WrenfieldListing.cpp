// The suite's lesson-listing additions to the FTP client.
#include "ferrylink/FTPClient.h"
#include "ferrylink/FTPListParse.h"

#include "LineStream.h"
#include "NameText.h"

#include "ferrylink/ServerNames.h"

#include "afx/shellfolders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nsFTP {

namespace {

// A name that can only ever be one plain part of a local path.
bool IsPlainBaseName(const std::string& name) {
    return name.find('\0') == std::string::npos && AfxIsPlainName(name.c_str());
}

// The parts of a path with "." and ".." resolved; false when ".." would climb above the start.
bool PathParts(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    return true;
}

}  // namespace

bool JoinWrenfieldPath(const std::string& strRoot, const std::string& strFolder, const std::string& strName,
                       std::string& strPath) {
    if (!IsPlainBaseName(strName) || strRoot.empty()) return false;
    const std::string joined = strFolder + strName;
    std::vector<std::string> root, path;
    if (!PathParts(strRoot, root) || !PathParts(joined, path) || path.size() <= root.size() ||
        !std::equal(root.begin(), root.end(), path.begin()))
        return false;
    // Both relative or both absolute, so that the comparison means the same place.
    auto absolute = [](const std::string& p) { return p.front() == '/' || p.front() == '\\'; };
    if (joined.empty() || absolute(strRoot) != absolute(joined)) return false;
    strPath = joined;
    return true;
}

std::string CFTPClient::EscapeSpacesInFileNames(std::string strPath) const {
    for (std::size_t i = strPath.size(); i-- > 0;)
        if (strPath[i] == ' ') strPath.insert(i, 1, '\\');
    return strPath;
}

int CFTPClient::ListWrenfieldFiles(const std::string& strRemoteFolder, TFTPFileStatusShPtrVec& list, bool fPasv) {
    m_listing = CListingReport();
    std::unique_ptr<CLineStream> lines;
    auto newLines = [&] {
        lines = std::make_unique<CLineStream>(kMaxListingLineLength, kMaxListingLines, kMaxListingLineRun,
                                              kMaxListingBytes);
    };
    std::string error;
    bool late = false;
    long reply = 0;
    BeginTransfer();
    // The folder as it is, which servers take; a server that refuses it may want the spaces
    // escaped with a backslash, and is asked that way from then on.
    const std::string escaped = EscapeSpacesInFileNames(strRemoteFolder);
    bool ok = false;
    if (m_fEscapeSpaces && escaped != strRemoteFolder) {
        newLines();
        ok = ListOnce(escaped, *lines, fPasv, late, reply, error);
    } else {
        newLines();
        ok = ListOnce(strRemoteFolder, *lines, fPasv, late, reply, error);
        if (!ok && reply >= 500 && escaped != strRemoteFolder && !m_fAbortTransfer.load()) {
            std::string second;
            newLines();
            ok = ListOnce(escaped, *lines, fPasv, late, reply, second);
            if (ok) m_fEscapeSpaces = true;
        }
    }
    const bool aborted = m_fAbortTransfer.load();
    EndTransfer();
    if (aborted) {
        m_listing.fFailed = true;
        m_listing.strFailure = "it was stopped";
        return 0;
    }
    if (late || lines->Broken()) {
        const std::string why = late ? "it took longer than " + std::to_string(kMaxListingSeconds) + " seconds"
                                     : "the server sent " + lines->BrokenBy();
        m_listing.fFailed = true;
        m_listing.strFailure = why;
        ReportError("The listing of " + strRemoteFolder + " failed: " + why + ".", __FILE__, __LINE__);
        return 0;
    }
    // A listing cut off at the line cap ends the transfer early: what came is kept.
    if (!ok && !lines->Overflowed()) {
        m_listing.fFailed = true;
        m_listing.strFailure = error;
        return 0;
    }
    m_listing.fCut = lines->Overflowed();
    m_listing.nLongLines = lines->LongLines();

    // The first entry of each name (ignoring case), as a search of the list in order finds it.
    std::unordered_map<std::string, CFTPFileStatus*> byName;
    for (const auto& entry : list)
        if (entry) byName.emplace(FoldCase(entry->Name()), entry.get());

    const CFTPListParse parser;
    int newLessons = 0;
    std::string line;
    while (lines->GetNextLine(line)) {
        auto status = std::make_shared<CFTPFileStatus>();
        if (!parser.Parse(*status, line)) continue;
        const std::string raw = status->m_strName;
        if (raw.front() == '.') continue;  // hidden, and "." / ".."
        std::string name, why;
        if (!DecodeServerName(raw, name, why)) {
            m_listing.vRefused.emplace_back(ShowServerName(raw), why);
            continue;
        }
        if (!IsPlainBaseName(name)) {
            m_listing.vRefused.emplace_back(ShowServerName(raw), "it is no plain file name");
            continue;
        }
        status->m_strName = name;
        status->m_strRemoteName = raw == name ? std::string() : raw;
        const auto same = byName.find(FoldCase(status->Name()));
        if (same != byName.end()) {
            CFTPFileStatus& entry = *same->second;
            entry.m_strPath = strRemoteFolder;
            entry.m_strRemoteName = status->m_strRemoteName;
            if (!status->IsCwdPossible() && status->Size() != entry.Size()) {
                entry.m_lSize = status->Size();
                entry.m_bMissing = true;
            }
            continue;
        }
        status->m_strPath = strRemoteFolder;
        status->m_pOwnerList = &list;
        byName.emplace(FoldCase(status->Name()), status.get());
        list.push_back(status);
        if (status->IsCvxFile() && !status->IsCwdPossible()) ++newLessons;
    }
    return newLessons;
}

void CFTPClient::CreateLocalWrenfieldFile(const CString& strName, const std::string& strLocalFolder, long lSize,
                                          bool fIsFolder, TFTPFileStatusShPtrVec& list) {
    auto status = std::make_shared<CFTPFileStatus>();
    status->m_strName = strName.GetString();
    status->m_strLocalPath = strLocalFolder;
    status->m_lSize = lSize;
    status->m_fTryCwd = fIsFolder;
    status->m_bMissing = false;
    status->m_pOwnerList = &list;
    list.push_back(status);
}

}  // namespace nsFTP
