#pragma once
// The suite's audio files: the media record file (".dm"), in which every record of about a
// quarter second of audio carries the wall-clock second it was captured at, and RIFF/WAVE files.
//
// Media record file, little-endian: version (int32, 1), header length (int32, 8), format size
// and record data size (int32 each), the recording format (a WAVEFORMATEX of format size bytes),
// then records of {time (CTime32, 0 = erased), bytes recorded (uint32), record data size bytes
// of audio}.
#include "afx.h"
#include "audio/msacm.h"
#include "time/Time32.h"

#include <vector>

// The 8-byte header of one record of a media record file.
struct CTessMediaRecordHeader {
    CTime32 m_time;
    DWORD m_bytesRecorded = 0;
};
static_assert(sizeof(CTessMediaRecordHeader) == 8);

// Bounds a media record file's header must keep: anything else is refused on reading.
constexpr LONG kTessMediaMinFormatSize = 18;
constexpr LONG kTessMediaMaxFormatSize = 64 * 1024;
constexpr LONG kTessMediaMaxRecordDataSize = 1024 * 1024;
// The largest converted chunk of playback audio (16-bit mono): about five seconds at 96 kHz.
constexpr DWORD kTessMediaMaxChunkBytes = 1024 * 1024;

class CTessMediaFile {
public:
    CTessMediaFile();
    virtual ~CTessMediaFile();
    CTessMediaFile(const CTessMediaFile&) = delete;
    CTessMediaFile& operator=(const CTessMediaFile&) = delete;

    // Writes record data size bytes from pHdr->lpData at the current position (zeros past the
    // end of a shorter buffer); the count written joins the data length and is the last write
    // count.
    virtual void WriteChunk(WAVEHDR* pHdr);
    // Reads record data size bytes; the count read.
    virtual int ReadChunk(char* pBuffer);
    virtual bool ReadHeader();
    // FALSE when the header could not be written.
    virtual bool WriteHeader();
    // Closes the file and frees both formats.
    virtual void Close();
    virtual bool HasTimeStamps() = 0;
    virtual CTime32 GetCurrentTime() = 0;
    virtual int Erase(CTime32 from, CTime32 to) = 0;
    virtual int Seek(CTime32 time, UINT milliseconds) = 0;
    virtual int GetRecordTime(int n, CTime32& time) = 0;

    // Opens for reading and writing, else for reading only; when neither works, creates the
    // file when create is nonzero. 1 on success.
    int Open(CString path, int create);
    // A new, empty file (an existing one is emptied) in the recording format given, else in that
    // of the profile ("TessAudio"/"RecordFormat"), else in the format the user picks. 1 on success.
    int Create(CString path, const WAVEFORMATEX* pFormat = nullptr);
    void Flush();
    // Data length in milliseconds (64-bit bytes x 1000 / average bytes per second; 0 without a
    // format or with 0 bytes per second).
    int GetLengthMs() const;
    int GetRecordDataSize() const { return m_header.recordDataSize; }
    int IsWritable() const { return m_writable; }
    int GetPositionMs() const { return m_positionMs; }
    int GetLastWriteCount() const { return m_lastWriteCount; }
    HMMIO GetHMMIO() const { return m_hmmio; }
    DWORD GetDataLength() const { return m_dataLength; }
    int GetFormatLength() const { return m_formatLength; }
    // Null while no file is open.
    const WAVEFORMATEX* GetRecordFormat() const;
    // Mono 16-bit PCM at the recording format's rate, which playback and metering work on.
    const WAVEFORMATEX* GetPlaybackFormat() const;

protected:
    struct Header {
        LONG formatSize = 0;
        LONG recordDataSize = 0;
    };
    static_assert(sizeof(Header) == 8);

    // Writes the data of one buffer at the current position; the count written.
    LONG WriteData(const WAVEHDR* pHdr);
    void SetRecordFormat(const BYTE* pFormat, DWORD nBytes);
    void FreeFormats();
    void SetPlaybackRate();
    bool ReadExact(void* p, LONG n);
    bool WriteExact(const void* p, LONG n);

    Header m_header;  // format size and record data size, one 8-byte block in a media record file
    HMMIO m_hmmio = nullptr;
    int m_writable = 1;
    int m_formatLength = 0;
    DWORD m_dataLength = 0;
    int m_positionMs = 0;
    int m_lastWriteCount = 0;

private:
    // The format block of the profile when it holds a well-formed one.
    static std::vector<BYTE> ProfileRecordFormat();
    // The user's choice through the format chooser; empty (after any message) when there is none.
    static std::vector<BYTE> ChooseRecordFormat();

    std::vector<BYTE> m_recordFormat;
    std::vector<BYTE> m_playbackFormat;
};

class CTessMediaFileDm : public CTessMediaFile {
public:
    CTessMediaFileDm() = default;

    // Appends one record at the end of the file, stamped with the current second; the reading
    // position is left where it was.
    void WriteChunk(WAVEHDR* pHdr) override;
    int ReadChunk(char* pBuffer) override;
    bool ReadHeader() override;
    bool WriteHeader() override;
    bool HasTimeStamps() override { return m_current.m_time != 0; }
    CTime32 GetCurrentTime() override { return m_current.m_time; }
    // Zeroes the times of the records from the first stamped from up to the first stamped to or
    // later. 0 when no record carries from.
    int Erase(CTime32 from, CTime32 to) override;
    // Positions on the first record stamped time. 0 when none is, or on a read failure (the
    // position is then undefined).
    int Seek(CTime32 time, UINT milliseconds) override;
    int GetRecordTime(int n, CTime32& time) override;

    LONG GetVersion() const { return m_version; }

private:
    // Re-reads the header block from offset 0; the file offset of the first record, -1 when the
    // header is not one this format allows.
    LONGLONG ReadDataStart();
    LONGLONG RecordCount(LONGLONG dataStart);
    LONGLONG RecordOffset(LONGLONG dataStart, LONGLONG n) const;
    bool ReadRecordTime(LONGLONG dataStart, LONGLONG n, CTime32& time);
    // Index of the first record of the run stamped t, -1 when there is none or a read fails.
    // stepAround: an erased record met in the search is replaced by its nearest stamped
    // neighbour; otherwise it compares as time 0.
    LONGLONG FindRun(CTime32 t, bool stepAround, LONGLONG dataStart);

    LONG m_version = 1;
    CTessMediaRecordHeader m_current;
};

class CTessMediaFileWav : public CTessMediaFile {
public:
    CTessMediaFileWav() = default;
    // An object deleted without Close still leaves the sizes of what it wrote in the header.
    ~CTessMediaFileWav() override;

    // Appends the data at the end of the "data" chunk (the reading position is left where it
    // was); the header is rewritten on close. Nothing is written past the 4 GiB a RIFF file holds,
    // nor into a file whose "data" chunk is followed by others (it opens read-only).
    void WriteChunk(WAVEHDR* pHdr) override;
    // Reads up to record data size bytes, never past the "data" chunk; updates the position in
    // milliseconds.
    int ReadChunk(char* pBuffer) override;
    bool ReadHeader() override;
    // A file read or written before keeps its layout: only the RIFF and "data" sizes change.
    bool WriteHeader() override;
    void Close() override;
    bool HasTimeStamps() override { return true; }
    CTime32 GetCurrentTime() override { return CTime32(0); }
    int Erase(CTime32, CTime32) override { return 0; }
    // Positions on the block at milliseconds; 0 (position unchanged) beyond the data.
    int Seek(CTime32 time, UINT milliseconds) override;
    int GetRecordTime(int, CTime32&) override { return 0; }

    DWORD GetDataOffset() const { return m_ckData.dwDataOffset; }

private:
    bool m_dirty = false;
    MMCKINFO m_ckData;
    MMCKINFO m_ckRiff;
};

// The text from the last "." of the path is ".DM" / ".WAV", in any case.
bool IsDmPath(const CString& path);
bool IsWavPath(const CString& path);
// A whole number of format blocks close to a quarter second, at least one block:
// block align x max(1, (average bytes per second / block align) / 4). 0 without a format or
// with a block align of 0.
DWORD RecordDataSize(const WAVEFORMATEX* pwfx);
