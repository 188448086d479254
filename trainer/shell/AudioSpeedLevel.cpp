// The tool bar's speed display and level meter, the speed and volume commands, and the level
// callbacks of the media threads.
#include "media/TessAudioSettings.h"
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "TranscriptBrowserView.h"
#include "WaveVisualizationHandler.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "audio/volume.h"
#include "fadergate/Mixer.h"
#include "ui/syscolor.h"

#include <algorithm>

// ---- drawing ---------------------------------------------------------------------------------------

int WrenSpeedPercent(int nSpeed)
{
    // Two straight lines meet at the neutral value 50. Below it the result falls to 33 at 0, above
    // it each 25 units add another 100 percent. For 25 the sum is 0.333 + 0.33, cut to 66; for 75
    // the result is 200, for 100 it is 300.
    double percent = 100.0;
    if (nSpeed < 50)
        percent = (nSpeed / 25.0 / 3.0 + 0.33) * 100.0;
    else if (nSpeed > 50)
        percent = ((nSpeed - 50) / 25.0 + 1.0) * 100.0;
    return static_cast<int>(percent);
}

// The sign is kept even for zero: 50 gives "+0", 75 gives "+100" and 25 gives "-34". The compact
// view shows the same text.
CString WrenSpeedText(int nSpeed)
{
    CString s;
    s.Format("%+d", WrenSpeedPercent(nSpeed) - 100);
    return s;
}

int WrenLevelBarLimit(const CRect& rc, int nLevel)
{
    // Multiplied before the division, so that integer arithmetic keeps small levels: a width of
    // 100 at level 50 gives 25 pixels. Level 200 fills the rectangle, higher ones stop at its
    // right edge, and a negative one ends left of it, so the drawing loop adds no bar.
    return std::min<int>(rc.right, rc.left + (rc.right - rc.left) * nLevel / 200);
}

void WrenDrawLevelMeter(CDC* pDC, const CRect& rc, int nLevel, int bOn)
{
    if (!bOn) {
        pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        return;
    }
    pDC->FillSolidRect(&rc, RGB(0, 0, 0));
    CPen grid(PS_SOLID, 1, RGB(0, 128, 0));
    CPen* old = pDC->SelectObject(&grid);
    for (int x = rc.left; x < rc.right; x += 5) {
        pDC->MoveTo(x, rc.top);
        pDC->LineTo(x, rc.bottom);
    }
    for (int y = rc.top; y < rc.bottom; y += 5) {
        pDC->MoveTo(rc.left, y);
        pDC->LineTo(rc.right, y);
    }
    const int limit = WrenLevelBarLimit(rc, nLevel);
    const int third = (rc.right - rc.left) / 3;
    // Bars stand 3 pixels apart, so a third of the width is about their number at full level, and
    // the colour runs from green towards red over that width. A width of 90 gives a step of 8.
    // Below 3 pixels the third is 0, and 15 is taken to avoid dividing by it.
    const int step = third > 0 ? 255 / third : 15;
    int red = 0, green = 255;
    const int middle = rc.bottom - (rc.bottom - rc.top) / 2;
    for (int x = rc.left + 1; x < limit; x += 3) {
        CPen bar(PS_SOLID, 2, RGB(red, green, 0));
        pDC->SelectObject(&bar);
        pDC->MoveTo(x, rc.top + 5);
        pDC->LineTo(x, middle - 1);
        pDC->MoveTo(x, middle + 1);
        pDC->LineTo(x, rc.bottom - 5);
        // The bar pen dies at the end of this pass, and a pen must not be selected when it is
        // destroyed.
        pDC->SelectObject(&grid);
        red = (red + step) % 255;
        green = step < green ? green - step : 0;
    }
    pDC->SelectObject(old);
}

void WrenDrawSpeedDisplay(CDC* pDC, const CRect& rc, int nSpeed)
{
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    CFont font;
    font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, "Verdana");
    CFont* old = pDC->SelectObject(&font);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(GetSysColor(COLOR_BTNFACE));
    // 6 pixels down, or higher when the item is too short for the text below that.
    const CString text = WrenSpeedText(nSpeed);
    const int room = rc.Height() - pDC->GetTextExtent(text).cy;
    pDC->TextOut(rc.left + 2, rc.top + std::clamp(room, 0, 6), text);
    pDC->SelectObject(old);
}

// ---- the level handler -----------------------------------------------------------------------------

void CWaveVisualizationHandler::OnPlaybackLevel(int level)
{
    // The lock covers both the test and the use of the pointer, so a change made under the same
    // mutex cannot fall between them.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFrame)
        m_pFrame->SetAudioLevel(level);
}

void CWaveVisualizationHandler::OnRecordLevel(int level)
{
    // Recording and playback feed the same level, so the meter shows whichever reported last.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFrame)
        m_pFrame->SetAudioLevel(level);
}

void CWaveVisualizationHandler::EnableLevelMeter(int on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFrame)
        m_pFrame->SetMeterOn(on);
}

namespace wrenfield {

void CMainFrame::AttachMediaThread(CTessMediaThread* pThread)
{
    if (pThread == nullptr)
        return;
    // Attached before it is registered, so that the first callback finds a handler with a frame;
    // without one the level is dropped.
    m_levelHandler.Attach(this);
    pThread->RegisterCallbackHandler(&m_levelHandler);
}

void CMainFrame::SetAudioLevel(int nLevel)
{
    // Stored first and announced afterwards, so the window's thread finds the new level when it
    // draws. Posting returns at once; a sent message would hold the media thread, and the
    // handler's lock with it, until the window had answered.
    m_nLevel = nLevel;
    // A frame whose window is gone takes no message (the post fails).
    ::PostMessage(GetSafeHwnd(), WM_WREN_AUDIO_LEVEL, 0, 0);
}

void CMainFrame::SetMeterOn(int bOn)
{
    // Only the flag is stored; the change is seen when the meter is next drawn.
    m_bMeterOn = bOn;
}

LRESULT CMainFrame::OnAudioLevel(WPARAM, LPARAM)
{
    m_wndToolBar.InvalidateItem(ID_AUDIO_LEVEL_METER);
    return 0;
}

void CMainFrame::DrawLevelMeter(CDC* pDC, const CRect& rcItem)
{
    WrenDrawLevelMeter(pDC, rcItem, m_nLevel.load(), m_bMeterOn.load());
}

void CMainFrame::DrawSpeedDisplay(CDC* pDC, const CRect& rcItem)
{
    // The speed is read from the view at each drawing, so the commands below only have to change
    // the view and invalidate this item. Without a view the neutral 50 shows "+0".
    WrenDrawSpeedDisplay(pDC, rcItem, m_pBrowserView ? m_pBrowserView->GetPlaybackSpeed() : 50);
}

void CMainFrame::ResetPlaybackSpeed()
{
    if (m_pBrowserView)
        m_pBrowserView->SetNormalSpeed();
    m_wndToolBar.InvalidateItem(ID_AUDIO_SPEED_DISPLAY);
}

void CMainFrame::OnAudioFaster()
{
    if (m_pBrowserView)
        m_pBrowserView->SpeedUp();
    m_wndToolBar.InvalidateItem(ID_AUDIO_SPEED_DISPLAY);
}

void CMainFrame::OnAudioSlower()
{
    if (m_pBrowserView)
        m_pBrowserView->SlowDown();
    m_wndToolBar.InvalidateItem(ID_AUDIO_SPEED_DISPLAY);
}

namespace {

// The default output's master level (0.0 to 1.0).
bool GetEndpointVolume(float& level)
{
    int error = 0;
    std::shared_ptr<tessaudio::IVolumeControl> control =
        tessaudio::GetVolumeBackend().Open(tessaudio::VolumeEndpoint::Playback, error);
    return control && control->GetLevel(level);
}

bool SetEndpointVolume(float level)
{
    int error = 0;
    std::shared_ptr<tessaudio::IVolumeControl> control =
        tessaudio::GetVolumeBackend().Open(tessaudio::VolumeEndpoint::Playback, error);
    return control && control->SetLevel(level);
}

}  // namespace

// The trainer's volume is its own gain on what it plays (5 % a step); at the top of its range
// Volume Up raises the system's master volume instead. Volume Down never touches the master.
void CMainFrame::VolumeUp()
{
    const int current = tessaudio::PlaybackVolume();
    // At 100 the master moves by 0.05 and is capped at 1.0, so 0.98 becomes 1.0. After a failed
    // read, or with the master already at the top, it is left alone.
    if (current >= 100) {
        float endpoint = 0.0f;
        if (GetEndpointVolume(endpoint) && endpoint < 1.0f)
            SetEndpointVolume(std::min(1.0f, endpoint + 0.05f));
    }
    tessaudio::SetPlaybackVolume(current + 5);
    ShowVolumeLevels();
}

void CMainFrame::VolumeDown()
{
    tessaudio::SetPlaybackVolume(tessaudio::PlaybackVolume() - 5);
    ShowVolumeLevels();
}

}  // namespace wrenfield

namespace {

CTranscriptBrowserView* Browser(CMainFrame& f)
{
    return f.GetBrowserView();
}

// Built during static initialization. Faster, slower and neutral reach methods that test for a
// missing view themselves; listen, stop and pause test for it here. A null third entry means the
// command brings no update rule.
const CWrenfieldCommandRegistration g_audioCommands{
    {ID_AUDIO_FASTER, [](CMainFrame& f) { f.OnAudioFaster(); }, nullptr},
    {ID_AUDIO_SLOWER, [](CMainFrame& f) { f.OnAudioSlower(); }, nullptr},
    {ID_AUDIO_NEUTRAL, [](CMainFrame& f) { f.ResetPlaybackSpeed(); }, nullptr},
    {ID_AUDIO_VOLUME_UP, [](CMainFrame& f) { f.VolumeUp(); }, nullptr},
    {ID_AUDIO_VOLUME_DOWN, [](CMainFrame& f) { f.VolumeDown(); }, nullptr},
    {ID_AUDIO_LISTEN, [](CMainFrame& f) { if (auto* b = Browser(f)) b->OnAudioListen(); }, nullptr},
    {ID_AUDIO_STOP, [](CMainFrame& f) { if (auto* b = Browser(f)) b->OnAudioStop(); },
     [](CMainFrame& f, CCmdUI* ui) { ui->Enable(Browser(f) && Browser(f)->CanStop()); }},
    {ID_AUDIO_PAUSE, [](CMainFrame& f) { if (auto* b = Browser(f)) b->PauseAudio(); },
     [](CMainFrame& f, CCmdUI* ui) {
         ui->Enable(Browser(f) && Browser(f)->CanPauseAudio());
         ui->SetCheck(Browser(f) && Browser(f)->IsAudioPaused() ? 1 : 0);
     }},
};

}  // namespace
