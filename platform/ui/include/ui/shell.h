#pragma once
// Opening a file with the desktop's program for it (the shell's verbs). The opener is a
// replaceable service: the desktop's default application, or one a test installs.
#include "ui/wnd.h"

#include <mutex>
#include <vector>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

// ShellExecute results at or below 32 are errors.
constexpr int SE_ERR_FNF = 2;           // the file does not exist
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;      // no program for the file or the verb

class IShellOpener
{
public:
    virtual ~IShellOpener() = default;
    // Opens the file with the program for it; FALSE when none could be started.
    virtual BOOL OpenFile(const CString& strVerb, const CString& strFile, const CString& strParameters, int nShowCmd) = 0;
};

// The installed opener (the desktop's unless replaced); the caller keeps ownership.
IShellOpener* AfxGetShellOpener();
void AfxSetShellOpener(IShellOpener* pOpener);

class CShellOpenerScope
{
public:
    explicit CShellOpenerScope(IShellOpener* pOpener) : m_prev(AfxGetShellOpener()) { AfxSetShellOpener(pOpener); }
    ~CShellOpenerScope() { AfxSetShellOpener(m_prev); }
    CShellOpenerScope(const CShellOpenerScope&) = delete;
    CShellOpenerScope& operator=(const CShellOpenerScope&) = delete;

private:
    IShellOpener* m_prev;
};

// The verb "open" (or none) on an existing file, or "explore" on a folder: the installed opener
// starts the program for it. The result is above 32 on success, else an SE_ERR_ code. Other
// verbs answer SE_ERR_NOASSOC; a relative file is taken in lpDirectory when one is given.
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       int nShowCmd);

// Starting another program of the suite: its absolute path and an argument vector, never a
// command line through a shell. The starter is a replaceable service like the opener.
class IProgramStarter
{
public:
    virtual ~IProgramStarter() = default;
    // Starts the program detached in strDirectory (empty: the current folder); FALSE when it
    // could not be started.
    virtual BOOL StartProgram(const CString& strProgram, const std::vector<CString>& args, const CString& strDirectory) = 0;
};

IProgramStarter* AfxGetProgramStarter();
void AfxSetProgramStarter(IProgramStarter* pStarter);

class CProgramStarterScope
{
public:
    explicit CProgramStarterScope(IProgramStarter* pStarter) : m_prev(AfxGetProgramStarter()) { AfxSetProgramStarter(pStarter); }
    ~CProgramStarterScope() { AfxSetProgramStarter(m_prev); }
    CProgramStarterScope(const CProgramStarterScope&) = delete;
    CProgramStarterScope& operator=(const CProgramStarterScope&) = delete;

private:
    IProgramStarter* m_prev;
};

// Starts lpszProgram, which must be an absolute path of an executable regular file (else
// FALSE and nothing runs), with the arguments as they are given.
BOOL AfxStartProgram(LPCTSTR lpszProgram, const std::vector<CString>& args, LPCTSTR lpszDirectory = nullptr);

// Test double for both services: records every open and start and runs nothing; each answers
// success unless told otherwise.
class CRecordingShell : public IShellOpener, public IProgramStarter
{
public:
    struct Opened
    {
        CString verb, file, parameters;
    };
    struct Started
    {
        CString program;
        std::vector<CString> args;
        CString directory;
    };
    BOOL OpenFile(const CString& strVerb, const CString& strFile, const CString& strParameters, int nShowCmd) override;
    BOOL StartProgram(const CString& strProgram, const std::vector<CString>& args, const CString& strDirectory) override;
    std::vector<Opened> Opens() const;
    std::vector<Started> Starts() const;
    void Clear();
    BOOL m_bSucceed = TRUE;

private:
    mutable std::mutex m_mutex;
    std::vector<Opened> m_opens;
    std::vector<Started> m_starts;
};

// Installs a recording shell as opener and starter for its life.
class CRecordingShellScope
{
public:
    explicit CRecordingShellScope(CRecordingShell* pShell) : m_open(pShell), m_start(pShell) {}

private:
    CShellOpenerScope m_open;
    CProgramStarterScope m_start;
};

