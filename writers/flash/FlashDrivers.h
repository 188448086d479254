#pragma once
// The Flash serial writer: strokes come as 4-byte records, three key bytes (CStroke::SetFlash)
// and 0xFF. CFlashRealtime reads while the user writes; CFlashDownload asks the writer for its
// stored strokes and reads them until the stroke with every key down.
#include "serial/SerialStenoStream.h"

// Takes one record from the front of the held bytes (pRecord holds *pnHeld of at most 8): 1 with
// the stroke; 0 when fewer than 4 bytes are held or bytes were dropped to find the next record
// (up to an end mark among the first three, else the first byte alone).
int FlashScanRecord(unsigned char* pRecord, int* pnHeld, CStroke& stroke);

class CFlashRealtime : public CSerialStenoStream {
public:
    explicit CFlashRealtime(long nID);
    ~CFlashRealtime() override;

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int OpenStream() override;
    void CloseStream() override;

private:
    // Bytes already received after the held ones; FALSE when none.
    BOOL ReadMore();

    int m_nLastRead = 0;
    int m_nHeld = 0;
    unsigned char m_Record[8] = {};
};

class CFlashDownload : public CSerialStenoStream {
public:
    explicit CFlashDownload(long nID);
    ~CFlashDownload() override;

    // The framework's GetStroke; the all-keys stroke ends the download (0) and is not handed out.
    int GetStroke(CStroke& stroke) override;

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int OpenStream() override;
    void CloseStream() override;

private:
    BOOL ReadMore();

    CStroke m_EndStroke;
    int m_nLastRead = 0;
    int m_nHeld = 0;
    unsigned char m_Record[8] = {};
};
