// Checked byte-level reading and writing of stored records over a stream or an archive.
#pragma once

#include "afx.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "afx/byteorder.h"

class IStream;

// Short or inconsistent stored record.
[[noreturn]] void TessThrowShortRecord();
[[noreturn]] void TessThrowBadRecord();
[[noreturn]] void TessThrowWriteFailed();

// Bounds for counts and extents read from a file: a value outside them fails the read.
// Extents are twips (a page of 22 inches is 31,680); lines per page and the like are counts of
// printed lines.
constexpr int32_t kTessMaxExtent = 1000000;
constexpr int32_t kTessMaxPrintLines = 1000;
inline int32_t TessBounded(int32_t nValue, int32_t nLow, int32_t nHigh)
{
    if (nValue < nLow || nValue > nHigh)
        TessThrowBadRecord();
    return nValue;
}
inline int32_t TessExtent(int32_t nValue) { return TessBounded(nValue, -kTessMaxExtent, kTessMaxExtent); }


void TessStreamRead(IStream* pStream, void* pData, size_t nBytes);
void TessStreamWrite(IStream* pStream, const void* pData, size_t nBytes);

bool TessIsLowerChar(char c);
bool TessIsUpperChar(char c);
int TessReadBreakOnHyphenProfile();

class CTessRecordReader
{
public:
    virtual ~CTessRecordReader() = default;
    // Reads exactly nBytes or throws.
    virtual void Read(void* pData, size_t nBytes) = 0;
    // Bytes left in the medium, or -1 when it cannot tell.
    virtual long long BytesLeft() const = 0;

    int32_t ReadInt32();
    uint32_t ReadUInt32();
    uint8_t ReadByte();
    // A text stored as a 32-bit byte count and its bytes (no terminator), up to its first zero
    // byte; a negative count or one past the bytes left throws.
    CString ReadText();
    // A 32-bit count of records of at least nMinRecordBytes each; a negative count or one that
    // the bytes left cannot hold throws.
    int32_t ReadCount(size_t nMinRecordBytes);
    // A text in the medium's own form: ReadText in a stream, the framework's string form in an
    // archive.
    virtual CString ReadString() { return ReadText(); }
    // Reads nBytes into out in bounded chunks, so a hostile length never
    // allocates more than the data actually present.
    void ReadBlock(std::vector<unsigned char>& out, size_t nBytes);
};

class CTessStreamReader : public CTessRecordReader
{
public:
    explicit CTessStreamReader(IStream* pStream) : m_pStream(pStream) {}
    void Read(void* pData, size_t nBytes) override { TessStreamRead(m_pStream, pData, nBytes); }
    long long BytesLeft() const override;
    IStream* Stream() const { return m_pStream; }

private:
    IStream* m_pStream;
};

class CTessArchiveReader : public CTessRecordReader
{
public:
    explicit CTessArchiveReader(CArchive& ar) : m_ar(ar) {}
    void Read(void* pData, size_t nBytes) override;
    long long BytesLeft() const override;
    CString ReadString() override;
    CArchive& Archive() const { return m_ar; }

private:
    CArchive& m_ar;
};

class CTessRecordWriter
{
public:
    virtual ~CTessRecordWriter() = default;
    virtual void Write(const void* pData, size_t nBytes) = 0;
    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteByte(uint8_t v) { Write(&v, 1); }
    void WriteText(const CString& s);
    // A text in the medium's own form (see CTessRecordReader::ReadString).
    virtual void WriteString(const CString& s) { WriteText(s); }
};

class CTessStreamWriter : public CTessRecordWriter
{
public:
    explicit CTessStreamWriter(IStream* pStream) : m_pStream(pStream) {}
    void Write(const void* pData, size_t nBytes) override { TessStreamWrite(m_pStream, pData, nBytes); }

private:
    IStream* m_pStream;
};

class CTessArchiveWriter : public CTessRecordWriter
{
public:
    explicit CTessArchiveWriter(CArchive& ar) : m_ar(ar) {}
    void Write(const void* pData, size_t nBytes) override;
    void WriteString(const CString& s) override { m_ar << s; }
    CArchive& Archive() const { return m_ar; }

private:
    CArchive& m_ar;
};
