#pragma once
// Collects the strokes of an RTF/CRE steno file: the text of each steno group ("\cxs") becomes
// strokes, a time group ("\cxt", hours:minutes:seconds:frames) stamps them and a duration
// group ("\cxe") gives their milliseconds since the previous stroke. A time or duration group
// may stand before or after its steno group; text anywhere else is ignored.
#include "rtf/RtfParser.h"
#include "steno/Steno.h"
#include "time/Time32.h"

class CRtfStenoClient : public CRtfParserClient {
public:
    // Destinations the client reads.
    enum : int { destDuration = 16, destSteno = 19, destTime = 21 };

    CRtfStenoClient(CSteno* pSteno, short nLayout);
    ~CRtfStenoClient() override;

    long PopState() override;
    long OutputSpecialChar(int) override { return 0; }
    long OutputSpecialControl(int) override { return 0; }
    long OutputText(const char* pszText, bool bFlag) override;
    long OutputProperty(int, int) override { return 0; }
    void SetDest(int nDest) override { m_nDest = nDest; }
    int GetDest() override { return m_nDest; }
    // The transcript import's table with "\cxe" (destination 16) in its sorted place.
    RTFTransTblEntry* GetTransTbl() override;
    int GetTransTblEntries() override;

    // The time-group parts after the last time group, and the duration-group parts.
    int GetTimeHours() const { return m_nTimeHours; }
    int GetTimeMinutes() const { return m_nTimeMinutes; }
    int GetTimeSeconds() const { return m_nTimeSeconds; }
    int GetTimeFrames() const { return m_nTimeFrames; }

private:
    void OnSteno(const char* pszText);
    void OnTime(const char* pszText);
    void OnDuration(const char* pszText);
    // Splits "h:m:s:f" from the end into the four parts; parts the text lacks keep their values.
    static void SplitTime(const char* pszText, int& h, int& m, int& s, int& f);

    int m_nTimeFirst = 0;  // strokes still waiting for a time stamp: first index, number
    int m_nTimeCount = 0;
    int m_nDurationFirst = 0;  // strokes still waiting for a duration
    int m_nDurationCount = 0;
    int m_nTimeHours = 0, m_nTimeMinutes = 0, m_nTimeSeconds = 0, m_nTimeFrames = 0;
    int m_nDurHours = 0, m_nDurMinutes = 0, m_nDurSeconds = 0, m_nDurFrames = 0;
    UINT m_nDurationWaiting = 0;  // 0: none
    CTime32 m_timeWaiting;        // 0: none
    CSteno* m_pSteno;
    int m_nDest = 9;
    short m_nLayout;
};
