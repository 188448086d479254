#pragma once
// Opening a file with the desktop's program for it (the shell's verbs). The opener is a
// replaceable service: the desktop's default application, or one a test installs.
#include "ui/wnd.h"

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

// The verb "open" (or none) on an existing file: the installed opener starts the program for
// it. The result is above 32 on success, else an SE_ERR_ code. Other verbs answer
// SE_ERR_NOASSOC; a relative file is taken in lpDirectory when one is given.
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       int nShowCmd);
