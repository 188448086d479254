/*
 * Drains a polled steno source into a callback and, for a source that has ended, words the notice
 * and asks whether to start again.
 */
#include "stream/StenoStreamEnd.h"

#include "afxwin.h"

bool TakeStenoStrokes(CStenoStream& stream, const std::function<bool(const CStroke&)>& onStroke)
{
    for (;;) {
        CStroke stroke;
        const int r = stream.GetStroke(stroke);
        // The queue is empty but the source still runs, so the caller polls again later.
        if (r == StenoStreamNotReady)
            return false;
        if (r != StenoStreamReady)
            return true;
        if (!onStroke(stroke))
            return false;
    }
}

CString StenoStreamEndedText(int nLastError, const CString& strWhatNow)
{
    CString text = "The steno writer stopped sending strokes";
    // These three codes are no errors: 0 leaves the plain sentence, while 3 adds a colon and its
    // message.
    if (nLastError != StenoStreamReady && nLastError != StenoStreamNotReady && nLastError != StenoStreamEndOfFile) {
        const CString reason = CStenoStream::GetErrorMessage(nLastError);
        if (!reason.IsEmpty())
            text += ": " + reason;
    }
    return text + ".\n\n" + strWhatNow;
}

BOOL AskToStartStenoStreamAgain(int nLastError, const CString& strWhatNow)
{
    return AfxMessageBox(StenoStreamEndedText(nLastError, strWhatNow), MB_YESNO | MB_ICONEXCLAMATION) == IDYES
               ? TRUE
               : FALSE;
}
