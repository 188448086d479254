// The document's options dialog (character widths, media and exhibits files, viewer rights,
// question numbers) and the prompt for saving over a read-only file.
#pragma once

#include "afxwin.h"

// The public data members are the dialog's input and output: the caller sets them before DoModal
// and reads them after IDOK. The CEdit, CButton and spin members are attached to real windows by
// the first DoDataExchange, so they are usable only from OnInitDialog onwards.
class CKRDocOptionsDlg : public CDialog
{
public:
    enum
    {
        IDD = 779,
        IDC_CPI = 11501,
        IDC_AUDIO_BROWSE = 11525,
        IDC_AUDIO_FILE = 11526,
        IDC_SET_AUDIO = 11527,
        IDC_ALLOW_PRINTING = 11528,
        IDC_ALLOW_REDUCED = 11529,
        IDC_ALLOW_INDEX = 11530,
        IDC_ALLOW_COPYING = 11531,
        IDC_EXHIBITS_BROWSE = 11536,
        IDC_EXHIBITS_FILE = 11537,
        IDC_SHOW_QUESTION_NUMBERS = 11538,
        IDC_STARTING_NUMBER = 11539,
        IDC_VIDEO_FILENAME_LABEL = 11540,
        IDC_CPI_SPIN = 11541,
        IDC_USE_CPL = 11542,
        IDC_CPL_SPIN = 11543,
        IDC_CPL = 11544,
        IDC_STARTING_NUMBER_SPIN = 11545,
        IDC_USE_CPI = 11558,
        IDC_SET_VIDEO = 11559,
        IDC_VIDEO_FILE = 11560,
        IDC_VIDEO_BROWSE = 11561,
        IDC_USE_FONT_SPACING = 11562,
    };
    // Width modes.
    enum
    {
        // These values equal the positions of the radio buttons in the template, as DDX_Radio
        // stores the position. Reordering either one alone would swap the modes.
        WidthCharsPerInch = 0,
        WidthCharsPerLine = 1,
        WidthFontSpacing = 2,
    };

    explicit CKRDocOptionsDlg(CWnd* pParent = nullptr);

    CEdit m_editStartingNumber;
    CButton m_btnShowQuestionNumbers;
    int m_nWidthMode = WidthCharsPerInch;
    CEdit m_editCPL;
    CEdit m_editCPI;
    CSpinButtonCtrl m_spinStartingNumber;
    CSpinButtonCtrl m_spinCPL;
    CSpinButtonCtrl m_spinCPI;
    CEdit m_editAudioFile;
    CEdit m_editExhibitsFile;
    CButton m_btnReducedPrinting;
    CButton m_btnIndexPrinting;
    int m_bAllowCopying = 0;
    int m_bAllowIndexPrinting = 0;
    int m_bAllowPrinting = 0;
    int m_bAllowReducedPrinting = 0;
    // Overwritten in OnInitDialog from m_strAudioFile; m_bSetVideoLocation, in contrast, is shown
    // as the caller set it.
    int m_bSetAudioLocation = 0;
    CString m_strAudioFile;
    CString m_strExhibitsFile;
    int m_bShowQuestionNumbers = 0;
    int m_nStartingNumber = 1;
    CEdit m_editVideoFile;
    CString m_strVideoFile;
    int m_bSetVideoLocation = 0;
    CButton m_btnVideoLocation;
    CButton m_btnVideoBrowse;
    // Both widths are kept, but only the one chosen by m_nWidthMode is held to 1 to 128 when the
    // dialog closes with IDOK.
    double m_dCPI = 0.0;
    double m_dCPL = 0.0;
    // Shared by several edits, so it must not be destroyed while the dialog's windows exist.
    CFont m_editFont;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnAllowPrinting();
    void OnAudioBrowse();
    void OnExhibitsBrowse();
    void OnVideoBrowse();
    void OnWidthMode();
    void OnShowQuestionNumbers();
    void OnCPISpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCPLSpin(NMHDR* pNMHDR, LRESULT* pResult);

    void EnableByWidthMode(int nMode);
    void ApplyShowQuestionNumbers(bool bFocus);
    // The edit's number with a decimal comma taken as a point and minus signs dropped.
    double CleanNumber(int nID);
    void Browse(CString& strPath, const char* pszTitle, const char* pszExt, const char* pszFilter, CString strDir);

    DECLARE_MESSAGE_MAP()
};

// Asks whether to overwrite, save elsewhere or give up. It changes no file itself; acting on the
// answer is left to the caller.
class CSaveReadOnlyDlg : public CDialog
{
public:
    enum
    {
        IDD = 782,
        IDC_OVERWRITE = 11563,
        IDC_SAVE_AS = 11564,
        IDC_MESSAGE = 11565,
    };
    enum
    {
        ChoiceOverwrite = 0,
        ChoiceSaveAs = 1,
        ChoiceCancel = 2,
    };

    explicit CSaveReadOnlyDlg(CString strFileName, CWnd* pParent = nullptr);

    CString m_strMessage;
    // Meaningful once a button handler has run: until then it holds the initial ChoiceOverwrite,
    // which is no answer from the user.
    int m_nChoice = ChoiceOverwrite;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnOverwrite();
    void OnSaveAs();

    DECLARE_MESSAGE_MAP()
};
