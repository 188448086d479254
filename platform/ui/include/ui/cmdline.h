#pragma once
// The program's command line (flags and a file to open) and the recent-file list of the File
// menu, kept in the application profile.
#include "afx.h"

#include <vector>

// The File menu's recent-file commands.
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
constexpr UINT ID_FILE_MRU_FIRST = ID_FILE_MRU_FILE1;
constexpr UINT ID_FILE_MRU_LAST = 0xE11F;

// What the command line asks the program to do, filled parameter by parameter.
class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    // One parameter: bFlag when it began with "-" or "/" (taken off), bLast for the last one.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 } m_nShellCommand = FileNew;
    CString m_strFileName;
    // "/pt <file> <printer> [<driver> [<port>]]": the printer (a print-system queue) and, kept
    // but not used here, its driver and port.
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;

protected:
    // "p" prints the file on the current printer, "pt" on the printer named after it; flags the
    // framework knows nothing of are ignored.
    void ParseParamFlag(const char* pszParam);
    // The first plain parameter is the file to open; after "pt" the next three are the
    // printer, driver and port names.
    void ParseParamNotFlag(const char* pszParam);
    // After the last parameter: a file name turns a new document into an open.
    void ParseLast(BOOL bLast);
};

// Splits program arguments (argv[1..]) into ParseParam calls. A parameter is a flag when it
// begins with "-", or with "/" and holds no further "/" (so "/NOFORMAT" is a flag and
// "/home/ann/Main.dct" a path). Plain parameters are file names: the system's UTF-8 bytes become
// the suite's Windows-1252 path bytes.
void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, const std::vector<CString>& args);

// Paths most recently opened, newest first, at most nSize of them; kept in the profile section
// as "File1", "File2" ..., read at start-up and written when the program ends.
class CRecentFileList
{
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize);

    // Puts the path first (the same path moves up).
    void Add(LPCTSTR lpszPathName);
    void Remove(int nIndex);
    int GetSize() const { return static_cast<int>(m_paths.size()); }
    int GetMaxSize() const { return m_nMaxSize; }
    const CString& operator[](int nIndex) const { return m_paths.at(static_cast<size_t>(nIndex)); }
    void ReadList();
    void WriteList();
    // The menu text of entry nIndex: "&1 " and the path, "&" doubled.
    CString GetMenuText(int nIndex) const;

    UINT m_nStart;

private:
    CString m_strSection;
    CString m_strEntryFormat;
    int m_nMaxSize;
    std::vector<CString> m_paths;
};
