/*
 * Turns command-line arguments into a CCommandLineInfo and keeps the recent-files list.
 * AfxParseCommandLine sorts the arguments into flags and paths and feeds them in order to
 * ParseParam, which stores them and settles the shell command on the last one. CRecentFileList
 * holds paths, newest first, without duplicates and at most m_nMaxSize of them; ReadList and
 * WriteList move them between memory and the application's profile.
 */
#include "ui/cmdline.h"

#include "afx/path.h"
#include "afx/profile.h"

#include <algorithm>
#include <filesystem>
#include <string>

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam)
{
    const CString flag(pszParam);
    if (flag.CompareNoCase("Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase("Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase("pt") == 0) {
        m_nShellCommand = FilePrintTo;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase("p") == 0) {
        m_nShellCommand = FilePrint;
        m_bShowSplash = FALSE;
    }
}

// Names fill the slots in order of arrival: file, printer, driver, port. The last three are taken
// only after the pt flag; further names are ignored.
void CCommandLineInfo::ParseParamNotFlag(const char* pszParam)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // Waits for the last argument because a print flag may follow the file: "a.txt -p" must stay
    // FilePrint and not become FileOpen.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, const std::vector<CString>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const CString& arg = args[i];
        const BOOL bLast = i + 1 == args.size();
        const bool dash = !arg.IsEmpty() && arg[0] == '-';
        // A slash also starts an absolute path, so a second slash decides: "/pt" is a flag,
        // "/home/a.txt" a file.
        const bool slashFlag = !arg.IsEmpty() && arg[0] == '/' && arg.Find('/', 1) < 0;
        if (dash || slashFlag) {
            rCmdInfo.ParseParam(arg.Mid(1), TRUE, bLast);
        } else {
            const CString path = AfxPathFromFs(arg.view());
            rCmdInfo.ParseParam(path, FALSE, bLast);
        }
    }
}

// ---- recent files ------------------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_strSection(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nMaxSize(std::max(0, nSize))
{
}

namespace {
// A path as the system writes it: code that builds paths with "\\" and the command line's "/"
// name the same file, and the menu shows it one way; a relative path is made absolute, so the
// entry opens the same file from any working folder.
CString NativePath(const CString& path)
{
    CString native(path);
    native.Replace('\\', '/');
    std::string fs;
    if (native.IsEmpty() || native[0] == '/' || !AfxPathToFs(native, fs))
        return native;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fs, ec);
    // Works on the text alone, without following links: "docs/../a.txt" becomes "a.txt" under the
    // working folder.
    return ec ? native : AfxPathFromFs(full.lexically_normal().string());
}
}  // namespace

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr || *lpszPathName == '\0' || m_nMaxSize == 0)
        return;
    const CString path = NativePath(lpszPathName);
    // Names on disk are case-sensitive: only the same text is the same file.
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    // With the old entry removed above, a reopened file moves to the top: adding c to a, b, c
    // gives c, a, b.
    m_paths.insert(m_paths.begin(), path);
    if (static_cast<int>(m_paths.size()) > m_nMaxSize)
        m_paths.resize(static_cast<size_t>(m_nMaxSize));
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    m_paths.erase(m_paths.begin() + nIndex);
}

void CRecentFileList::ReadList()
{
    m_paths.clear();
    for (int i = 0; i < m_nMaxSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        const CString path = NativePath(AfxGetAppProfile()->GetProfileString(m_strSection, entry, ""));
        // Empty or repeated entries are skipped, so an entry's number in the profile can differ
        // from its place in the list.
        if (!path.IsEmpty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
}

void CRecentFileList::WriteList()
{
    // Runs over the full capacity, so numbers past the end of a list that has shrunk are written
    // too, with null in place of a path.
    for (int i = 0; i < m_nMaxSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        if (i < GetSize())
            AfxGetAppProfile()->WriteProfileString(m_strSection, entry, m_paths[static_cast<size_t>(i)]);
        else
            AfxGetAppProfile()->WriteProfileString(m_strSection, entry, nullptr);
    }
}

CString CRecentFileList::GetMenuText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetSize())
        return CString();
    CString path = m_paths[static_cast<size_t>(nIndex)];
    // A single & marks the menu's shortcut letter, so those in the path are doubled: "R&D.txt" in
    // first place becomes "&1 R&&D.txt".
    path.Replace("&", "&&");
    CString text;
    // One digit serves as the shortcut key, so the tenth entry and later ones have none.
    if (nIndex < 9)
        text.Format("&%d %s", nIndex + 1, path.GetString());
    else
        text.Format("%d %s", nIndex + 1, path.GetString());
    return text;
}
