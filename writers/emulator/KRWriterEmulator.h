#pragma once
// "Writer Emulator" (writer type 18): strokes typed or replayed in a modeless window go straight
// into the source's queue on the user-interface thread; no worker runs.
#include "stream/StenoStream.h"

class CKREmulatorDlg;

class CKRWriterEmulator : public CStenoStream {
public:
    explicit CKRWriterEmulator(long nID);
    ~CKRWriterEmulator() override;

    // Shows the window when hidden, hides it when shown.
    void ToggleWriterEmulatorDialog() override;
    // Destroys the window and ends the debug aids.
    void Close() override;
    // As the base, but 2 (not 0) while the window exists and nothing is queued: the source
    // lasts as long as its window.
    int GetStroke(CStroke& stroke) override;

    // The window, null when none.
    CKREmulatorDlg* GetEmulatorDialog() const { return m_pDlg; }
    // Appends one stroke to the queue (the window's Send), logged with Debug Mode 9.
    void QueueStroke(const CStroke& stroke);

protected:
    int GetNextStroke(CStroke&) override { return StenoStreamReady; }
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int OpenStream() override { return StenoStreamReady; }
    void CloseStream() override {}
    // Creates and shows the window and opens the debug aids: 1, or 0 when the window cannot be
    // made.
    int DoPreThreadStart() override;

private:
    void DestroyDialog();

    CKREmulatorDlg* m_pDlg = nullptr;
};
