/*
 * Reads and writes the suite's settings under two keys of HKEY_CURRENT_USER, which the constructor
 * opens and the destructor closes. A getter queries the registry anew on every call, tries the
 * current value name, for some settings then a legacy name, and ends with a built-in default, so a
 * failed read never shows as an error. Setters write the current name only and drop the result of
 * the write. The read helpers share the size, type and text members as scratch space, so one
 * object must not serve two threads at the same time.
 */
#include "settings/TessalyData.h"

#include "afx/shellfolders.h"

#include <cstring>

namespace {
constexpr const char* kMainKey = "Software\\Veltrane\\Tessaly";
constexpr const char* kTranslatorKey = "Software\\Veltrane\\Foliodesk\\Translator";
// The most bytes ReadText can take in. A value of 260 bytes still fits; with 261 the query fails
// and the getter moves on to its next name or its default.
constexpr DWORD kBufferBytes = 260;

// Puts the number into a value name: "TY.NET Dictionary%d" with 3 gives "TY.NET Dictionary3". The
// pattern must hold exactly one %d, and n is not checked against any count. The returned temporary
// lives to the end of the caller's full expression, long enough for the registry call it is passed
// to.
CString Numbered(const char* pattern, int n) {
    CString s;
    s.Format(pattern, n);
    return s;
}

// Takes off one backslash at most, so "D:\Apps\" becomes "D:\Apps". The empty test comes first
// because the index would otherwise be -1.
CString WithoutOneTrailingBackslash(CString s) {
    if (!s.IsEmpty() && s[s.GetLength() - 1] == '\\') s.Truncate(s.GetLength() - 1);
    return s;
}
}  // namespace

CString CTessalyData::m_strWebsite = "https://www.veltrane.example";
CString CTessalyData::m_strEMail = "mailto:support@veltrane.example";

// Any failure to open, not just a missing key, leads to the attempt to create. On return bOpen and
// hKey agree: either TRUE with a handle that must be closed, or FALSE with a null handle.
void CTessalyData::OpenOrCreate(LPCTSTR lpszPath, DWORD dwAccess, HKEY& hKey, BOOL& bOpen) {
    hKey = nullptr;
    bOpen = RegOpenKeyEx(HKEY_CURRENT_USER, lpszPath, 0, dwAccess, &hKey) == ERROR_SUCCESS;
    if (!bOpen) {
        DWORD disposition = 0;
        bOpen = RegCreateKeyEx(HKEY_CURRENT_USER, lpszPath, 0, nullptr, REG_OPTION_NON_VOLATILE, dwAccess, nullptr, &hKey,
                               &disposition) == ERROR_SUCCESS;
    }
    if (!bOpen) hKey = nullptr;
}

// The keys are opened independently, so if one fails the settings of the other still work. The
// same access applies to both; the setters need write access, and since they ignore the result, an
// object opened with KEY_READ gives no sign that a value was not stored.
CTessalyData::CTessalyData(DWORD dwAccess) {
    OpenOrCreate(kMainKey, dwAccess, m_hMainKey, m_bMainKeyOpen);
    OpenOrCreate(kTranslatorKey, dwAccess, m_hTranslatorKey, m_bTranslatorKeyOpen);
}

CTessalyData::~CTessalyData() {
    if (m_bMainKeyOpen) RegCloseKey(m_hMainKey);
    if (m_bTranslatorKeyOpen) RegCloseKey(m_hTranslatorKey);
}

// Leaves the text in m_strValue, which the next successful read overwrites; after FALSE it still
// holds the text of an earlier read, so callers use it only after TRUE. An empty stored value
// counts as found and therefore hides a legacy name or default. The value's type is fetched but
// not checked.
BOOL CTessalyData::ReadText(BOOL bOpen, HKEY hKey, LPCTSTR lpszName) {
    if (!bOpen) return FALSE;
    BYTE buffer[kBufferBytes];
    // Goes in as the capacity and comes back as the bytes read, so it must be set again before
    // each query.
    m_dwSize = kBufferBytes;
    if (RegQueryValueEx(hKey, lpszName, nullptr, &m_dwType, buffer, &m_dwSize) != ERROR_SUCCESS) return FALSE;
    // WriteText stores the characters without a terminating zero, so the byte count has to bound
    // the search as well. A value of the three bytes "abc" gives len 3.
    std::size_t len = 0;
    while (len < m_dwSize && buffer[len]) ++len;
    m_strBuffer = CString(reinterpret_cast<const char*>(buffer), static_cast<int>(len));
    m_strValue = m_strBuffer;
    return TRUE;
}

// dwValue is touched only on success. A value longer than four bytes fails the query, while a
// shorter one succeeds and its absent high bytes count as zero.
BOOL CTessalyData::ReadNumber(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, DWORD& dwValue) {
    if (!bOpen) return FALSE;
    BYTE buffer[4] = {0, 0, 0, 0};
    m_dwSize = sizeof buffer;
    if (RegQueryValueEx(hKey, lpszName, nullptr, &m_dwType, buffer, &m_dwSize) != ERROR_SUCCESS) return FALSE;
    // The lowest byte comes first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300. WriteNumber splits
    // a number in the same order, and the two must stay matched.
    dwValue = buffer[0] | (DWORD(buffer[1]) << 8) | (DWORD(buffer[2]) << 16) | (DWORD(buffer[3]) << 24);
    return TRUE;
}

void CTessalyData::WriteText(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, const CString& strValue) {
    if (!bOpen) return;
    RegSetValueEx(hKey, lpszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.GetString()),
                  static_cast<DWORD>(strValue.GetLength()));
}

void CTessalyData::WriteNumber(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, DWORD dwValue) {
    if (!bOpen) return;
    const BYTE b[4] = {BYTE(dwValue), BYTE(dwValue >> 8), BYTE(dwValue >> 16), BYTE(dwValue >> 24)};
    RegSetValueEx(hKey, lpszName, 0, REG_DWORD, b, 4);
}

// Legacy may be null for a setting that has just one name. The fallback is an argument, so callers
// build it, folder look-ups included, even when a stored value is found.
CString CTessalyData::TextOr(BOOL bOpen, HKEY hKey, LPCTSTR lpszName, LPCTSTR lpszLegacy, const CString& strFallback) {
    if (ReadText(bOpen, hKey, lpszName)) return m_strValue;
    if (lpszLegacy && ReadText(bOpen, hKey, lpszLegacy)) return m_strValue;
    return strFallback;
}

// ---- numbers of the main key

DWORD CTessalyData::GetBuild() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "Build", v) ? v : 0;
}
void CTessalyData::SetBuild(DWORD dwBuild) { WriteNumber(m_bMainKeyOpen, m_hMainKey, "Build", dwBuild); }

// Absent is reported as 0xFFFFFFFF rather than 0, so a stored patch 0 can be told from no patch
// entry at all.
DWORD CTessalyData::GetPatch() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "Patch", v) ? v : 0xFFFFFFFFu;
}
void CTessalyData::SetPatch(DWORD dwPatch) { WriteNumber(m_bMainKeyOpen, m_hMainKey, "Patch", dwPatch); }

DWORD CTessalyData::GetDebugMode() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "Debug Mode", v) ? v : 0;
}
void CTessalyData::SetDebugMode(DWORD dwMode) { WriteNumber(m_bMainKeyOpen, m_hMainKey, "Debug Mode", dwMode); }

// Signed settings pass through DWORD unchanged: -1 is stored as 0xFFFFFFFF and comes back as -1.
int CTessalyData::GetDebugToLog() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "Debug To Log", v) ? static_cast<int>(v) : 0;
}
void CTessalyData::SetDebugToLog(int nValue) { WriteNumber(m_bMainKeyOpen, m_hMainKey, "Debug To Log", static_cast<DWORD>(nValue)); }

int CTessalyData::GetHistoryDictEntry() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "HistoryDictEntry", v) ? static_cast<int>(v) : 1;
}
void CTessalyData::SetHistoryDictEntry(int nEntry) {
    WriteNumber(m_bMainKeyOpen, m_hMainKey, "HistoryDictEntry", static_cast<DWORD>(nEntry));
}

int CTessalyData::GetShadowDupDictEntry() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "ShadowDupDictEntry", v) ? static_cast<int>(v) : 2;
}
void CTessalyData::SetShadowDupDictEntry(int nEntry) {
    WriteNumber(m_bMainKeyOpen, m_hMainKey, "ShadowDupDictEntry", static_cast<DWORD>(nEntry));
}

int CTessalyData::GetSpellCheckDictEntry() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "SpellCheckDictEntry", v) ? static_cast<int>(v) : 0;
}
void CTessalyData::SetSpellCheckDictEntry(int nEntry) {
    WriteNumber(m_bMainKeyOpen, m_hMainKey, "SpellCheckDictEntry", static_cast<DWORD>(nEntry));
}

int CTessalyData::GetStartingTextDictEntry() {
    DWORD v = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "StartingTextDictEntry", v) ? static_cast<int>(v) : 1;
}
void CTessalyData::SetStartingTextDictEntry(int nEntry) {
    WriteNumber(m_bMainKeyOpen, m_hMainKey, "StartingTextDictEntry", static_cast<DWORD>(nEntry));
}

// The two-byte value wins whenever it can be read, even when it holds 0. Otherwise the GrandJean
// number decides: non-zero gives layout 1, zero or absent gives 0.
short CTessalyData::GetStenoKeyboardLayout() {
    if (m_bMainKeyOpen) {
        BYTE code[2] = {0, 0};
        // The capacity of two matches what SetStenoKeyboardLayout writes. A four-byte value would
        // not fit, the query would fail, and the GrandJean branch would answer.
        m_dwSize = sizeof code;
        if (RegQueryValueEx(m_hMainKey, "StenoKeyboardLayout", nullptr, &m_dwType, code, &m_dwSize) == ERROR_SUCCESS)
            return static_cast<short>(code[0] | (code[1] << 8));
    }
    DWORD grandJean = 0;
    return ReadNumber(m_bMainKeyOpen, m_hMainKey, "GrandJean", grandJean) && grandJean != 0 ? 1 : 0;
}

// Writes the value itself because WriteNumber stores four bytes, which the two-byte read above
// could not take. GrandJean is left as it was, since a readable layout hides it.
void CTessalyData::SetStenoKeyboardLayout(short nLayout) {
    if (!m_bMainKeyOpen) return;
    const WORD w = static_cast<WORD>(nLayout);
    const BYTE code[2] = {BYTE(w), BYTE(w >> 8)};
    RegSetValueEx(m_hMainKey, "StenoKeyboardLayout", 0, REG_DWORD, code, 2);
}

CString CTessalyData::GetDictionaryPassword() {
    return TextOr(m_bMainKeyOpen, m_hMainKey, "Dictionary Password", nullptr, "qimlorPuvan");
}
void CTessalyData::SetDictionaryPassword(CString strPassword) {
    WriteText(m_bMainKeyOpen, m_hMainKey, "Dictionary Password", strPassword);
}

// ---- folders and files of the main key

CString CTessalyData::GetProgramDir() {
    // The trim covers both the stored text and the default.
    return WithoutOneTrailingBackslash(
        TextOr(m_bMainKeyOpen, m_hMainKey, "TY.NET ProgramDir", nullptr, AfxGetProgramFilesDir() + "\\Veltrane\\Tessaly"));
}
void CTessalyData::SetProgramDir(CString strDir) { WriteText(m_bMainKeyOpen, m_hMainKey, "TY.NET ProgramDir", strDir); }

// Falls back through two further names before the documents folder. The last one, "ProgramDir", is
// a different value from the "TY.NET ProgramDir" that GetProgramDir reads. The text is returned as
// stored, without trimming a backslash.
CString CTessalyData::GetUserDir() {
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "TY.NET UserDir2")) return m_strValue;
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "UserDir")) return m_strValue;
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "ProgramDir")) return m_strValue;
    return AfxGetDocumentsDir() + "\\Tessaly";
}
void CTessalyData::SetUserDir(CString strDir) { WriteText(m_bMainKeyOpen, m_hMainKey, "TY.NET UserDir2", strDir); }

// With nothing stored the folder hangs below GetUserDir, so it moves along when the user folder
// changes; once SetDictionaryDir has written a value, it stays put. The transcript folder, the
// keyboard file and the commands file follow the same pattern.
CString CTessalyData::GetDictionaryDir() {
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "TY.NET DictionaryDir2")) return m_strValue;
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "DictionaryDir")) return m_strValue;
    return GetUserDir() + "\\Dictionaries";
}
void CTessalyData::SetDictionaryDir(CString strDir) {
    WriteText(m_bMainKeyOpen, m_hMainKey, "TY.NET DictionaryDir2", strDir);
}

CString CTessalyData::GetTranscriptDir() {
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "TY.NET TranscriptDir2")) return m_strValue;
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "TranscriptDir")) return m_strValue;
    return GetUserDir() + "\\Transcripts";
}
void CTessalyData::SetTranscriptDir(CString strDir) {
    WriteText(m_bMainKeyOpen, m_hMainKey, "TY.NET TranscriptDir2", strDir);
}

CString CTessalyData::GetKeyboardFile() {
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "TY.NET KeyboardFile2")) return m_strValue;
    if (ReadText(m_bMainKeyOpen, m_hMainKey, "KeyboardFile")) return m_strValue;
    return GetUserDir() + "\\Keyboard.kbd";
}
void CTessalyData::SetKeyboardFile(CString strFile) {
    WriteText(m_bMainKeyOpen, m_hMainKey, "TY.NET KeyboardFile2", strFile);
}

CString CTessalyData::GetWrenfieldProgramDir() {
    return WithoutOneTrailingBackslash(TextOr(m_bMainKeyOpen, m_hMainKey, "Wrenfield ProgramDir", nullptr,
                                              AfxGetProgramFilesDir() + "\\Veltrane\\Wrenfield"));
}

CString CTessalyData::GetWrenfieldTranscriptDir() {
    return TextOr(m_bMainKeyOpen, m_hMainKey, "WrenfieldTranscriptDir", nullptr, AfxGetDocumentsDir() + "\\Wrenfield");
}
void CTessalyData::SetWrenfieldTranscriptDir(CString strDir) {
    WriteText(m_bMainKeyOpen, m_hMainKey, "WrenfieldTranscriptDir", strDir);
}

CString CTessalyData::GetWrenfieldTrialDir() {
    return TextOr(m_bMainKeyOpen, m_hMainKey, "WrenfieldTrialDir", nullptr,
                  AfxGetDocumentsDir() + "\\Wrenfield\\Trial Lessons");
}
void CTessalyData::SetWrenfieldTrialDir(CString strDir) {
    WriteText(m_bMainKeyOpen, m_hMainKey, "WrenfieldTrialDir", strDir);
}

// ---- the translator key

CString CTessalyData::GetCommandsFile() {
    // Uses the translator key, but the default below still comes from the main key through
    // GetUserDir, so it works even if the translator key did not open.
    if (ReadText(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET Commands")) return m_strValue;
    if (ReadText(m_bTranslatorKeyOpen, m_hTranslatorKey, "Commands")) return m_strValue;
    return GetUserDir() + "\\Realtime Commands.rcm";
}
void CTessalyData::SetCommandsFile(CString strFile) {
    WriteText(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET Commands", strFile);
}

// The count and the numbered entries are separate values, and no setter here adjusts one to the
// other. A caller that adds a dictionary has to write both.
int CTessalyData::GetDictionaryCount() {
    DWORD v = 0;
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET NumberOfDictionaries", v)) return static_cast<int>(v);
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, "NumberOfDictionaries", v)) return static_cast<int>(v);
    return 0;
}
void CTessalyData::SetDictionaryCount(int nCount) {
    WriteNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET NumberOfDictionaries", static_cast<DWORD>(nCount));
}

// The name is chosen for each number separately, so one list can mix entries: Dictionary1 from the
// current name and Dictionary2 from the legacy one. When neither exists the result is the text
// "NOT FOUND", not an empty string, and callers must compare with it before using it as a path.
CString CTessalyData::GetDictionaryFile(int nDict) {
    return TextOr(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("TY.NET Dictionary%d", nDict),
                  Numbered("Dictionary%d", nDict), "NOT FOUND");
}
void CTessalyData::SetDictionaryFile(int nDict, CString strFile) {
    WriteText(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("TY.NET Dictionary%d", nDict), strFile);
}

// A dictionary without a status entry counts as in use.
int CTessalyData::GetUseDictionary(int nDict) {
    DWORD v = 0;
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("TY.NET DictionaryStatus%d", nDict), v))
        return static_cast<int>(v);
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("DictionaryStatus%d", nDict), v)) return static_cast<int>(v);
    return 1;
}
void CTessalyData::SetUseDictionary(int nDict, int nUse) {
    WriteNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("TY.NET DictionaryStatus%d", nDict), static_cast<DWORD>(nUse));
}

// Has no legacy name to try, unlike the status above.
int CTessalyData::GetSuggestBriefs(int nDict) {
    DWORD v = 0;
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("TY.NET DictionaryBriefs%d", nDict), v))
        return static_cast<int>(v);
    return 1;
}
void CTessalyData::SetSuggestBriefs(int nDict, int nSuggest) {
    WriteNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, Numbered("TY.NET DictionaryBriefs%d", nDict),
                static_cast<DWORD>(nSuggest));
}

// The text "NOT USED" stands for no entry. GetUseTheory still answers 1 when its own entry is
// absent, so the two results have to be looked at together.
CString CTessalyData::GetTheoryFile() {
    return TextOr(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET Logic", "Logic", "NOT USED");
}
void CTessalyData::SetTheoryFile(CString strFile) { WriteText(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET Logic", strFile); }

int CTessalyData::GetUseTheory() {
    DWORD v = 0;
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET LogicStatus", v)) return static_cast<int>(v);
    if (ReadNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, "LogicStatus", v)) return static_cast<int>(v);
    return 1;
}
void CTessalyData::SetUseTheory(int nUse) {
    WriteNumber(m_bTranslatorKeyOpen, m_hTranslatorKey, "TY.NET LogicStatus", static_cast<DWORD>(nUse));
}
