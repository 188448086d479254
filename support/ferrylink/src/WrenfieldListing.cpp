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
    // c_str() ends at the first NUL, so without the search a name such as "a", NUL, "/b" would be
    // judged by its "a" alone.
    return name.find('\0') == std::string::npos && AfxIsPlainName(name.c_str());
}

// The parts of a path with "." and ".." resolved; false when ".." would climb above the start.
bool PathParts(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    // Runs one step past the end so that the last part is closed like the others. Empty parts are
    // dropped, so "//a/./b/../c" gives a, c.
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

// Joins folder and name, and succeeds only if the result lies below the root. The folder must
// bring its own trailing separator: "/lessons" + "a.cvx" is the single part "lessonsa.cvx" and is
// refused for root "/lessons". On success strPath gets the joined text as written, with any "." or
// ".." still in it; on failure it is left unchanged.
bool JoinWrenfieldPath(const std::string& strRoot, const std::string& strFolder, const std::string& strName,
                       std::string& strPath) {
    if (!IsPlainBaseName(strName) || strRoot.empty()) return false;
    const std::string joined = strFolder + strName;
    std::vector<std::string> root, path;
    // Whole parts are compared, not characters, so "/lessons2/a.cvx" does not count as below
    // "/lessons". The path needs more parts than the root, since the root itself is no file in it.
    if (!PathParts(strRoot, root) || !PathParts(joined, path) || path.size() <= root.size() ||
        !std::equal(root.begin(), root.end(), path.begin()))
        return false;
    // Both relative or both absolute, so that the comparison means the same place.
    auto absolute = [](const std::string& p) { return p.front() == '/' || p.front() == '\\'; };
    // PathParts drops leading separators, so "lessons/a" and "/lessons/a" give the same parts and
    // only this test tells them apart.
    if (joined.empty() || absolute(strRoot) != absolute(joined)) return false;
    strPath = joined;
    return true;
}

std::string CFTPClient::EscapeSpacesInFileNames(std::string strPath) const {
    // Going from the end, each inserted backslash moves only characters already visited, so no
    // space is met twice.
    for (std::size_t i = strPath.size(); i-- > 0;)
        if (strPath[i] == ' ') strPath.insert(i, 1, '\\');
    return strPath;
}

// Fetches one folder's listing, merges it into the list and returns how many new lesson files were
// added. Zero can mean nothing new or a failure; m_listing tells which. The list is not touched
// until the transfer has ended, so a failed or stopped listing leaves it as it was.
int CFTPClient::ListWrenfieldFiles(const std::string& strRemoteFolder, TFTPFileStatusShPtrVec& list, bool fPasv) {
    m_listing = CListingReport();
    std::unique_ptr<CLineStream> lines;
    // Each attempt gets a fresh stream, so nothing received during a refused first attempt can mix
    // with the second.
    auto newLines = [&] {
        lines = std::make_unique<CLineStream>(kMaxListingLineLength, kMaxListingLines, kMaxListingLineRun,
                                              kMaxListingBytes);
    };
    std::string error;
    long reply = 0;
    BeginTransfer();
    // The folder as it is, which servers take; a server that refuses it may want the spaces
    // escaped with a backslash, and is asked that way from then on.
    const std::string escaped = EscapeSpacesInFileNames(strRemoteFolder);
    bool ok = false;
    if (m_fEscapeSpaces && escaped != strRemoteFolder) {
        newLines();
        ok = ListOnce(escaped, *lines, fPasv, reply, error);
    } else {
        newLines();
        ok = ListOnce(strRemoteFolder, *lines, fPasv, reply, error);
        // Only a permanent refusal (a 5xx reply) is worth a second try. A cut stream already holds
        // usable lines, a path without spaces would give the same command again, and an abort must
        // not start another transfer.
        if (!ok && !lines->Cut() && reply >= 500 && escaped != strRemoteFolder && !m_fAbortTransfer.load()) {
            // The second attempt's error is kept apart, so if both fail the report gives the
            // answer to the folder's plain name.
            std::string second;
            newLines();
            ok = ListOnce(escaped, *lines, fPasv, reply, second);
            if (ok) m_fEscapeSpaces = true;
        }
    }
    const bool aborted = m_fAbortTransfer.load();
    EndTransfer();
    // An abort outranks the other results: even lines that arrived whole are not merged.
    if (aborted) {
        m_listing.fFailed = true;
        m_listing.strFailure = "it was stopped";
        return 0;
    }
    // A listing cut at a limit ends the transfer early: what came before is kept.
    if (!ok && !lines->Cut()) {
        m_listing.fFailed = true;
        m_listing.strFailure = error;
        return 0;
    }
    m_listing.fCut = lines->Cut();
    m_listing.strCut = lines->CutBy();
    m_listing.nLines = lines->Lines();
    m_listing.nLongLines = lines->LongLines();
    if (m_listing.fCut)
        ReportError("The listing of " + strRemoteFolder + " was cut short: " + m_listing.strCut + ".", __FILE__,
                    __LINE__);

    // The first entry of each name (ignoring case), as a search of the list in order finds it.
    std::unordered_map<std::string, CFTPFileStatus*> byName;
    // emplace keeps the entry already there, so with "lesson2.CVX" and a later "LESSON2.cvx" in
    // the list, the first one takes the listing's data. The plain pointers stay good while the
    // list grows, because the vector moves its shared pointers and not the entries.
    for (const auto& entry : list)
        if (entry) byName.emplace(FoldCase(entry->Name()), entry.get());
    // The names this listing gave (ignoring case), with the first spelling.
    std::unordered_map<std::string, std::string> listed;

    const CFTPListParse parser;
    int newLessons = 0;
    std::string line;
    while (lines->GetNextLine(line)) {
        auto status = std::make_shared<CFTPFileStatus>();
        // Lines that describe no entry, such as "total 12", are passed over without a place in
        // vRefused.
        if (!parser.Parse(*status, line)) continue;
        const std::string raw = status->m_strName;
        if (raw.front() == '.') continue;  // hidden, and "." / ".."
        std::string name, why;
        if (!DecodeServerName(raw, name, why)) {
            m_listing.vRefused.emplace_back(ShowServerName(raw), why);
            continue;
        }
        // Tested on the decoded name, since that is the one used locally; a name with a separator,
        // such as "sub/y.cvx", is refused here.
        if (!IsPlainBaseName(name)) {
            m_listing.vRefused.emplace_back(ShowServerName(raw), "it is no plain file name");
            continue;
        }
        const std::string folded = FoldCase(name);
        // The raw spelling is stored so that the message can tell a repeated name from one that
        // differs in case. After "Same.cvx", a line with "SAME.cvx" finds the same key and is
        // refused, and the first stays.
        const auto twin = listed.emplace(folded, raw);
        if (!twin.second) {
            m_listing.vRefused.emplace_back(ShowServerName(raw),
                                            twin.first->second == raw
                                                ? std::string("the folder lists that name twice")
                                                : "its name differs from \"" + ShowServerName(twin.first->second) +
                                                      "\" only in letter case");
            continue;
        }
        // From here the entry has two names: the decoded one for local use, and the server's exact
        // bytes, which later commands must send to reach the file.
        status->m_strName = name;
        status->m_strRemoteName = raw;
        status->m_bListed = true;
        status->m_lListedSize = status->m_lSize;
        status->m_enListedMTimeType = status->m_enModificationTimeType;
        status->m_listedMTime = status->m_mtime;
        const auto same = byName.find(folded);
        if (same != byName.end()) {
            CFTPFileStatus& entry = *same->second;
            // A file and a folder cannot share a local name, so the entry in the list stays
            // untouched and the server's one is refused.
            if (entry.IsCwdPossible() != status->IsCwdPossible()) {
                m_listing.vRefused.emplace_back(ShowServerName(raw), entry.IsCwdPossible()
                                                                         ? "a folder of that name is here"
                                                                         : "a file of that name is here");
                continue;
            }
            // Only what the server said is updated. The entry's own name, size and local path
            // stay, so a local file of 5 bytes listed with 6 keeps Size 5 beside ListedSize 6, and
            // the caller can see the difference.
            entry.m_strPath = strRemoteFolder;
            entry.m_strRemoteName = raw;
            entry.m_bListed = true;
            entry.m_lListedSize = status->m_lListedSize;
            entry.m_enListedMTimeType = status->m_enListedMTimeType;
            entry.m_listedMTime = status->m_listedMTime;
            if (!entry.m_fTryCwd) entry.m_fTryRetr = status->m_fTryRetr;
            entry.m_strLink = status->m_strLink;
            continue;
        }
        status->m_strPath = strRemoteFolder;
        // This is the address of the caller's vector, so it is good only while that vector lives
        // and stays in place.
        status->m_pOwnerList = &list;
        byName.emplace(folded, status.get());
        list.push_back(status);
        // Folders and other files, such as a .wav, join the list but are not counted.
        if (status->IsCvxFile() && !status->IsCwdPossible()) ++newLessons;
    }
    return newLessons;
}

// Appends an entry for something already on disk, without looking for a twin in the list. The
// remote folder and the listed fields are not set here; ListWrenfieldFiles fills them when the
// server lists the same name, ignoring case. The entry is marked as not missing, and like the
// listed ones it points back to its list.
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
