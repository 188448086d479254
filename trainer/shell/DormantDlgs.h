#pragma once
// Dialogs that no command of the trainer opens: the serial-port options of the viewer and of
// document sync (a port and a baud rate kept in the profile), and the list of a transcript's
// exhibits in court order.
#include "afxwin.h"
#include "model/DocPosition.h"
#include "model/LegalItems.h"
#include "serial/PortsComboBox.h"

#include <vector>

class CTranscriptDoc;

constexpr UINT IDD_VIEWER_PORT_OPTIONS = 276;
constexpr UINT IDD_DOC_SYNC_OPTIONS = 278;
constexpr int IDC_PORT_LIST = 1053;
constexpr int IDC_BAUD_LIST = 1023;
constexpr UINT IDD_EXHIBITS = 267;
constexpr int IDC_EXHIBITS_LIST = 1352;

// The port and baud rate of one profile section ("Port", default 1; "Baud", default "2400").
class CPortOptionsDlg : public CDialog
{
public:
    CPortOptionsDlg(UINT nIDTemplate, const char* pszSection, CWnd* pParent);

    // The rates offered, in list order.
    static const std::vector<CString>& BaudRates();

    int m_nPort = 1;
    CString m_strBaud = "2400";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CString m_strSection;
    CPortsComboBox m_ports;
    CFont m_font;
};

class CViewerPortOptionsDlg : public CPortOptionsDlg
{
public:
    explicit CViewerPortOptionsDlg(CWnd* pParent = nullptr) : CPortOptionsDlg(IDD_VIEWER_PORT_OPTIONS, "ViewerPort", pParent) {}
};

class CDocSyncOptionsDlg : public CPortOptionsDlg
{
public:
    explicit CDocSyncOptionsDlg(CWnd* pParent = nullptr) : CPortOptionsDlg(IDD_DOC_SYNC_OPTIONS, "DocSync", pParent) {}
};

// One exhibit mark of the transcript: its record and where it was found.
struct ExhibitMark
{
    CKRExhibit exhibit;
    CDocPosition pos;
};

// "Exhibits": a modeless list of the marked exhibits (plaintiff's side first, then by number),
// with the pages where each was marked and admitted.
class CExhibitsDlg : public CDialog
{
public:
    CExhibitsDlg(CTranscriptDoc* pDoc, CWnd* pParent);

    BOOL Create();
    // The court order: the plaintiff's side (whose beginning "PLAINTIFF", "STATE" or
    // "GOVERNMENT") first; by number, as integers when both begin with a digit, else as text;
    // for equal numbers the marking (type 0) before the admission (type 1).
    static bool Before(const CKRExhibit& a, const CKRExhibit& b);
    static void SortMarks(std::vector<ExhibitMark>& marks);
    // The exhibits of the document in court order.
    static std::vector<ExhibitMark> CollectMarks(CTranscriptDoc& doc);

    void FillList();
    // View, OK and a double-click: a message with the selected row's number.
    void OnView();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override { OnView(); }
    void OnCancel() override { DestroyWindow(); }
    void OnMove(int x, int y) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CTranscriptDoc* m_pDoc;
    CWnd* m_pParent;
    CListCtrl m_list;
    CFont m_font;
    BOOL m_bPlaced = FALSE;
};
