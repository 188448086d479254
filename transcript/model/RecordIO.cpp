/*
 * Moves stored records between memory and a stream or archive, turning short or inconsistent data
 * into archive exceptions. Typed reads and writes are built on the virtual Read and Write, which
 * the stream and archive classes supply, so one record layout serves both media. Integers travel
 * as four little-endian bytes. Lengths pass through ReadCount, which weighs them against BytesLeft
 * before a caller relies on them.
 */
#include "model/RecordIO.h"

#include "afx/profile.h"
#include "textrules/StringRules.h"

#include <algorithm>
#include <cctype>
#include <climits>

void TessThrowShortRecord()
{
    AfxThrowArchiveException(CArchiveException::endOfFile);
}

void TessThrowBadRecord()
{
    AfxThrowArchiveException(CArchiveException::badIndex);
}

void TessThrowWriteFailed()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

void TessStreamRead(IStream* pStream, void* pData, size_t nBytes)
{
    if (!pStream)
        AfxThrowInvalidArgException();
    unsigned char* p = static_cast<unsigned char*>(pData);
    while (nBytes > 0)
    {
        // Stream calls take a 32-bit count, so a larger size_t is split into pieces of at most 1
        // GiB.
        const ULONG chunk = static_cast<ULONG>(std::min<size_t>(nBytes, 1u << 30));
        ULONG got = 0;
        const HRESULT hr = pStream->Read(p, chunk, &got);
        // A stream can report success and still deliver fewer bytes at its end, so the count is
        // tested as well as the result. Earlier pieces may already be in the caller's buffer when
        // this throws.
        if (FAILED(hr) || got != chunk)
            TessThrowShortRecord();
        p += got;
        nBytes -= got;
    }
}

void TessStreamWrite(IStream* pStream, const void* pData, size_t nBytes)
{
    if (!pStream)
        AfxThrowInvalidArgException();
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    while (nBytes > 0)
    {
        const ULONG chunk = static_cast<ULONG>(std::min<size_t>(nBytes, 1u << 30));
        ULONG put = 0;
        const HRESULT hr = pStream->Write(p, chunk, &put);
        // A partial write counts as a failure; bytes already written stay in the stream.
        if (FAILED(hr) || put != chunk)
            TessThrowWriteFailed();
        p += put;
        nBytes -= put;
    }
}

bool TessIsLowerChar(char c)
{
    return CStringRules::IsLower(c) != 0;
}

bool TessIsUpperChar(char c)
{
    return CStringRules::IsUpper(c) != 0;
}

int TessReadBreakOnHyphenProfile()
{
    CAppProfile* pProfile = AfxGetAppProfile();
    // Break on hyphen is on (1) both when there is no profile and when the entry is absent.
    return pProfile ? static_cast<int>(pProfile->GetProfileInt("GeneralOptions", "Break On Hyphen", 1)) : 1;
}

// ---------------------------------------------------------------------------

int32_t CTessRecordReader::ReadInt32()
{
    return static_cast<int32_t>(ReadUInt32());
}

uint32_t CTessRecordReader::ReadUInt32()
{
    unsigned char b[4];
    Read(b, 4);
    return AfxGetLE32(b);
}

uint8_t CTessRecordReader::ReadByte()
{
    uint8_t b;
    Read(&b, 1);
    return b;
}

CString CTessRecordReader::ReadText()
{
    const int32_t n = ReadCount(1);
    std::vector<unsigned char> bytes;
    // The whole stored length is consumed even if a zero byte comes early, so the next field
    // starts at the right place: count 5 with bytes A, B, 0, C, D gives "AB" and moves on by five.
    ReadBlock(bytes, static_cast<size_t>(n));
    // The text ends at its first zero byte, as a terminated buffer would.
    const auto nul = std::find(bytes.begin(), bytes.end(), 0);
    return CString(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(nul - bytes.begin()));
}

int32_t CTessRecordReader::ReadCount(size_t nMinRecordBytes)
{
    const int32_t n = ReadInt32();
    if (n < 0)
        TessThrowBadRecord();
    const long long left = BytesLeft();
    // Dividing the bytes left avoids the overflow that multiplying n could cause: 100 bytes left
    // and 14 per record allow 7 records, and 8 throws. An unknown size (-1) or a minimum of 0
    // skips this test.
    if (left >= 0 && nMinRecordBytes > 0 && static_cast<unsigned long long>(n) > static_cast<unsigned long long>(left) / nMinRecordBytes)
        TessThrowShortRecord();
    return n;
}

void CTessRecordReader::ReadBlock(std::vector<unsigned char>& out, size_t nBytes)
{
    const size_t kChunk = 1u << 20;
    out.clear();
    while (out.size() < nBytes)
    {
        // Grows by at most 1 MiB before each Read, so a length beyond the data throws at the first
        // piece that cannot be filled. 2.5 MiB takes three rounds.
        const size_t n = std::min(kChunk, nBytes - out.size());
        const size_t at = out.size();
        out.resize(at + n);
        Read(out.data() + at, n);
    }
}

long long CTessStreamReader::BytesLeft() const
{
    STATSTG st{};
    ULARGE_INTEGER pos{};
    LARGE_INTEGER zero{};
    // STATFLAG_NONAME spares the allocation of a name that would have to be freed. Seeking by zero
    // from the current place only reports the position.
    if (FAILED(m_pStream->Stat(&st, STATFLAG_NONAME)) || FAILED(m_pStream->Seek(zero, STREAM_SEEK_CUR, &pos)))
        return -1;
    // A position past the end must be caught here, as the unsigned subtraction below would wrap to
    // a huge value.
    if (st.cbSize.QuadPart <= pos.QuadPart)
        return 0;
    const unsigned long long left = st.cbSize.QuadPart - pos.QuadPart;
    // Capped so that a very large size cannot turn negative and be taken for the -1 that means
    // unknown.
    return left > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(left);
}

void CTessArchiveReader::Read(void* pData, size_t nBytes)
{
    unsigned char* p = static_cast<unsigned char*>(pData);
    while (nBytes > 0)
    {
        const UINT chunk = static_cast<UINT>(std::min<size_t>(nBytes, 1u << 30));
        // EnsureRead throws when the archive cannot supply the whole chunk, so no count needs
        // checking.
        m_ar.EnsureRead(p, chunk);
        p += chunk;
        nBytes -= chunk;
    }
}

long long CTessArchiveReader::BytesLeft() const
{
    try
    {
        const ULONGLONG left = m_ar.BytesLeft();
        return left > static_cast<ULONGLONG>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(left);
    }
    catch (const CFileException&)
    {
        // A file that cannot tell its size makes ReadCount skip its size test instead of failing
        // the read.
        return -1;
    }
}

CString CTessArchiveReader::ReadString()
{
    CString s;
    // The archive's own string form differs from ReadText's, so this reads back only what
    // WriteString put in an archive.
    m_ar >> s;
    return s;
}

void CTessRecordWriter::WriteInt32(int32_t v)
{
    WriteUInt32(static_cast<uint32_t>(v));
}

void CTessRecordWriter::WriteUInt32(uint32_t v)
{
    unsigned char b[4];
    AfxPutLE32(b, v);
    Write(b, 4);
}

void CTessRecordWriter::WriteText(const CString& s)
{
    // The count comes first and no terminator follows: "Hi" is stored as 2, 0, 0, 0, then H and i.
    WriteInt32(s.GetLength());
    Write(s.GetString(), static_cast<size_t>(s.GetLength()));
}

void CTessArchiveWriter::Write(const void* pData, size_t nBytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    while (nBytes > 0)
    {
        const UINT chunk = static_cast<UINT>(std::min<size_t>(nBytes, 1u << 30));
        m_ar.Write(p, chunk);
        p += chunk;
        nBytes -= chunk;
    }
}
