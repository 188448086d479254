// What the serial port's debug window holds: its log, newest entry first, and the
// hexadecimal text a person typed that the port's next reads return.
//
// The texts are shared between the thread that uses the port (LogEvent, GetReadData) and
// the window's thread (Submit, GetLogText); one mutex guards them.
#pragma once

#include "afx.h"

#include <mutex>

class CCommPortDebugData {
public:
    // Longest log text that is kept before the next entry empties it.
    static constexpr int kMaxLogText = 2000;

    // Puts an entry in front of the log (after emptying a log longer than kMaxLogText).
    void LogEvent(const CString& entry);
    // Hands out typed bytes (see the .cpp); returns how many were put into the buffer.
    int GetReadData(unsigned char* buffer, long count);
    // Appends typed text to the pending read data and notes it in the log; returns the log
    // text to show, or FALSE when the text is empty.
    BOOL Submit(const CString& typed, CString& logToShow);

    CString GetLogText() const;
    CString GetPendingReadData() const;

private:
    mutable std::mutex m_mutex;
    CString m_strLog;
    CString m_strReadData;
};
