#pragma once
// The suite-wide settings and folders, each read from or written to the registry on every call.
#include "afx/cstring.h"
#include "afx/registry.h"
#include "afx/wintypes.h"

class CTessalyData {
public:
    // Opens (or creates) the main key "Software\Veltrane\Tessaly" and the translator key
    // "Software\Veltrane\Foliodesk\Translator" with the given access.
    explicit CTessalyData(DWORD dwAccess = KEY_READ | KEY_WRITE);
    virtual ~CTessalyData();
    CTessalyData(const CTessalyData&) = delete;
    CTessalyData& operator=(const CTessalyData&) = delete;

    static CString m_strWebsite;
    static CString m_strEMail;

    // Main key: numbers.
    DWORD GetBuild();
    void SetBuild(DWORD dwBuild);
    DWORD GetPatch();
    void SetPatch(DWORD dwPatch);
    DWORD GetDebugMode();
    void SetDebugMode(DWORD dwMode);
    int GetDebugToLog();
    void SetDebugToLog(int nValue);
    int GetHistoryDictEntry();
    void SetHistoryDictEntry(int nEntry);
    int GetShadowDupDictEntry();
    void SetShadowDupDictEntry(int nEntry);
    int GetSpellCheckDictEntry();
    void SetSpellCheckDictEntry(int nEntry);
    int GetStartingTextDictEntry();
    void SetStartingTextDictEntry(int nEntry);
    // 0 normal, 1 GrandJean, 2 German; stored as a two-byte REG_DWORD.
    short GetStenoKeyboardLayout();
    void SetStenoKeyboardLayout(short nLayout);
    // The password with which every program of the suite opens protected dictionaries.
    CString GetDictionaryPassword();
    void SetDictionaryPassword(CString strPassword);

    // Main key: folders and files.
    CString GetProgramDir();
    void SetProgramDir(CString strDir);
    CString GetUserDir();
    void SetUserDir(CString strDir);
    CString GetDictionaryDir();
    void SetDictionaryDir(CString strDir);
    CString GetTranscriptDir();
    void SetTranscriptDir(CString strDir);
    CString GetKeyboardFile();
    void SetKeyboardFile(CString strFile);
    CString GetWrenfieldProgramDir();
    CString GetWrenfieldTranscriptDir();
    void SetWrenfieldTranscriptDir(CString strDir);
    CString GetWrenfieldTrialDir();
    void SetWrenfieldTrialDir(CString strDir);

    // Translator key: the dictionary job list.
    CString GetCommandsFile();
    void SetCommandsFile(CString strFile);
    int GetDictionaryCount();
    void SetDictionaryCount(int nCount);
    CString GetDictionaryFile(int nDict);
    void SetDictionaryFile(int nDict, CString strFile);
    int GetUseDictionary(int nDict);
    void SetUseDictionary(int nDict, int nUse);
    int GetSuggestBriefs(int nDict);
    void SetSuggestBriefs(int nDict, int nSuggest);
    CString GetTheoryFile();
    void SetTheoryFile(CString strFile);
    int GetUseTheory();
    void SetUseTheory(int nUse);

protected:
    BOOL m_bMainKeyOpen = FALSE;
    DWORD m_dwSize = 0;
    CString m_strBuffer;
    DWORD m_dwType = 0;
    HKEY m_hMainKey = nullptr;
    CString m_strValue;
    BOOL m_bTranslatorKeyOpen = FALSE;
    HKEY m_hTranslatorKey = nullptr;

private:
    // A text value: up to 260 bytes, taken to its first zero byte and cut to the bytes read.
    BOOL ReadText(BOOL bOpen, HKEY hKey, LPCTSTR lpszName);
    // A number: a 4-byte read.
    BOOL ReadNumber(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, DWORD& dwValue);
    void WriteText(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, const CString& strValue);
    void WriteNumber(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, DWORD dwValue);
    CString TextOr(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, LPCTSTR lpszLegacy, const CString& strFallback);
    static void OpenOrCreate(LPCTSTR lpszPath, DWORD dwAccess, HKEY& hKey, BOOL& bOpen);
};
