#pragma once
// "Audio/Subject Index": the names of the lesson's indexed passages; choosing one selects its
// passage in the browser and sets where playback from the index stops; Play, Pause, Stop and
// Del act on it.
#include "afxwin.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CTranscriptBrowserView;

constexpr UINT IDD_AUDIO_INDEX = 20256;
constexpr int IDC_AUDIO_INDEX_LIST = 1344;
constexpr int IDC_AUDIO_INDEX_PLAY = 1346;
constexpr int IDC_AUDIO_INDEX_PAUSE = 1347;
constexpr int IDC_AUDIO_INDEX_STOP = 1348;
constexpr int IDC_AUDIO_INDEX_DELETE = 1350;
constexpr UINT_PTR AUDIO_INDEX_TIMER = 1;

class CAudioIndexDlg : public CDialog
{
public:
    explicit CAudioIndexDlg(CTranscriptBrowserView* pView);

    BOOL Create(CWnd* pParent = nullptr);
    BOOL DestroyWindow() override;

    void OnSelChangeList();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnDelete();
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnMove(int x, int y) override;

    CListBox m_list;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

    CTranscriptBrowserView* m_pView;
    UINT_PTR m_nTimer = 0;
    int m_bInitializing = 1;
};
