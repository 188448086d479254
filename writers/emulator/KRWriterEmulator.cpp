#include "emulator/KRWriterEmulator.h"

#include "catalogue/StenoStreamDrivers.h"
#include "emulator/KREmulatorDlg.h"

#include "afxwin.h"

STENO_STREAM_DRIVER(18, CKRWriterEmulator);

CKRWriterEmulator::CKRWriterEmulator(long nID) : CStenoStream(nID)
{
}

CKRWriterEmulator::~CKRWriterEmulator()
{
    DestroyDialog();
}

int CKRWriterEmulator::DoPreThreadStart()
{
    if (m_pDlg)
        return StenoStreamReady;
    auto* pDlg = new CKREmulatorDlg(this);
    if (!pDlg->Create(AfxGetMainWnd())) {
        delete pDlg;
        return StenoStreamEndOfFile;
    }
    pDlg->ShowWindow(SW_SHOW);
    m_pDlg = pDlg;
    // The stream's debug aids (Debug Mode 9): the log of the strokes sent, and its window.
    return CStenoStream::DoPreThreadStart();
}

void CKRWriterEmulator::ToggleWriterEmulatorDialog()
{
    if (!m_pDlg || !m_pDlg->GetSafeHwnd())
        return;
    m_pDlg->ShowWindow(m_pDlg->IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

void CKRWriterEmulator::Close()
{
    DestroyDialog();
    CStenoStream::Close();
    // Never marked open (no worker), so the base's Close does not end the debug aids.
    CloseDebugWindow();
    CloseDebugLog();
}

void CKRWriterEmulator::QueueStroke(const CStroke& stroke)
{
    LogStroke(stroke);
    AppendSteno(CSteno(stroke));
}

int CKRWriterEmulator::GetStroke(CStroke& stroke)
{
    const int r = CStenoStream::GetStroke(stroke);
    if (r == StenoStreamEndOfFile && m_pDlg)
        return StenoStreamNotReady;
    return r;
}

void CKRWriterEmulator::DestroyDialog()
{
    if (!m_pDlg)
        return;
    CKREmulatorDlg* pDlg = m_pDlg;
    m_pDlg = nullptr;
    pDlg->DestroyWindow();
    delete pDlg;
}
