#pragma once
// Copying the theory view's current outline into the student's own dictionaries: an RTF/CRE
// file that grows by one entry per export and a dictionary database, both in the lessons folder.
#include "afxwin.h"
#include "audio/wave.h"
#include "rtfdict/RtfDictExport.h"

#include <vector>

class CCorvanaStenoView;

constexpr UINT IDD_EXPORT_OUTLINE = 351;
constexpr int IDC_EXPORT_DONT_SHOW = 1918;
constexpr int IDC_EXPORT_PLAY_SOUND = 1919;
constexpr int IDC_EXPORT_OPEN_FOLDER = 1126;
constexpr int IDC_EXPORT_DCT_OK_ICON = 1954;
constexpr int IDC_EXPORT_DCT_FAIL_ICON = 1955;
constexpr int IDC_EXPORT_RTF_OK_ICON = 1956;
constexpr int IDC_EXPORT_RTF_FAIL_ICON = 1957;
constexpr int IDC_EXPORT_RTF_TEXT = 1958;
constexpr int IDC_EXPORT_DCT_TEXT = 1959;

// The two files in the lessons folder.
CString WrenfieldCopiedOutlinesPath(const char* pszExtension);

// The export sound: a short two-note chime played on the default device without waiting. The
// buffer stays with the player until the next sound or the player's end.
class CExportSound
{
public:
    CExportSound() = default;
    ~CExportSound();
    CExportSound(const CExportSound&) = delete;
    CExportSound& operator=(const CExportSound&) = delete;
    void Play();
    void Close();

private:
    HWAVEOUT m_hwo = nullptr;
    WAVEHDR m_hdr{};
    std::vector<short> m_samples;
};

class CRtfStenoViewExport : public CRtfDictExport
{
public:
    explicit CRtfStenoViewExport(CCorvanaStenoView* pView);
    ~CRtfStenoViewExport() override;
    void Document() override;
    // 0 written, 2 when the file can be neither opened nor created, 3 when an existing file is
    // not an RTF dictionary (left as it was).
    int ExportToFile(CString strPath) override;
    CString GetEnglish() override;
    CSteno GetSteno() override;
    CTranFlags GetFlags() override;
    CTime32 GetDate() override;

protected:
    CCorvanaStenoView* m_pView;
};

class CExportOutlineDlg : public CDialogEx
{
public:
    explicit CExportOutlineDlg(CWnd* pParent = nullptr);
    BOOL m_bRtfOk = FALSE;
    BOOL m_bDictOk = FALSE;
    BOOL m_bDontShow = FALSE;
    BOOL m_bPlaySound = TRUE;
    CString m_strRtfResult;
    CString m_strDictResult;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnOpenFolder();
    DECLARE_MESSAGE_MAP()
};
