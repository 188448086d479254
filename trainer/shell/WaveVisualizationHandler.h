#pragma once
// The level callbacks of the media threads, passed on to the main frame's meter. The calls come
// on a media thread; the frame may detach at any time, after which nothing reaches it.
#include "media/TessMediaThread.h"

#include <mutex>

namespace wrenfield {
class CMainFrame;
}

class CWaveVisualizationHandler : public CTessMediaThreadCallbackHandlerBase
{
public:
    void OnPlaybackLevel(int level) override;
    void OnRecordLevel(int level) override;
    void EnableLevelMeter(int on) override;
    ~CWaveVisualizationHandler() override { Attach(nullptr); }

    // Points the handler at a frame (nullptr: no frame); waits for a call in progress.
    void Attach(wrenfield::CMainFrame* pFrame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pFrame = pFrame;
    }
    wrenfield::CMainFrame* GetFrame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pFrame;
    }

private:
    std::mutex m_mutex;
    wrenfield::CMainFrame* m_pFrame = nullptr;
};

// The speed display and the level meter of the tool bar.
// The speed as a percentage of normal speed (33 at 0, 100 at 50, 300 at 100).
int WrenSpeedPercent(int nSpeed);
// "%+d" of the percentage less 100.
CString WrenSpeedText(int nSpeed);
// The x where the meter's bars end for a level (0 to 199) in the item rectangle.
int WrenLevelBarLimit(const CRect& rc, int nLevel);
// Draws the meter (off: the button face only) into the item rectangle.
class CDC;
void WrenDrawLevelMeter(CDC* pDC, const CRect& rc, int nLevel, int bOn);
void WrenDrawSpeedDisplay(CDC* pDC, const CRect& rc, int nSpeed);
