// Opening, creating and checking the streams of a transcript compound file.
#pragma once

#include "model/RecordIO.h"
#include "model/TranscriptDoc.h"
#include "storage/storage.h"

#include <cstdint>
#include <new>

namespace tessstg
{

// Holds one stream and releases it.
class CStreamRef
{
public:
    CStreamRef() = default;
    CStreamRef(const CStreamRef&) = delete;
    CStreamRef& operator=(const CStreamRef&) = delete;
    ~CStreamRef()
    {
        if (m_p)
            m_p->Release();
    }
    IStream* Get() const { return m_p; }
    IStream** Out() { return &m_p; }

private:
    IStream* m_p = nullptr;
};

// The name the document's stream-name table gives the stream, or a fixed name.
inline LPCTSTR StreamName(const CTranscriptDoc& doc, int nStream)
{
    return doc.GetStreamName(nStream);
}

// A list count: 0 for a count of 0 or below; a count the bytes left cannot hold at
// nMinRecordBytes each throws, before anything is allocated from it.
int32_t ReadListCount(CTessRecordReader& rd, size_t nMinRecordBytes);
int16_t ReadInt16(CTessRecordReader& rd);
void WriteInt16(CTessRecordWriter& wr, int16_t v);
double ReadDouble(CTessRecordReader& rd);
void WriteDouble(CTessRecordWriter& wr, double v);

// A stream in memory holding the bytes of pStream from its position to its end; throws
// CArchiveException when they cannot be read.
IStream* CopyStream(IStream* pStream);

// Writes the whole storage into a compound file at pszPath, replacing it in one piece at the
// commit: a failure leaves whatever file was there.
HRESULT CopyStorageToFile(IStorage* pStorage, const char* pszPath);

// Text of the message shown when a stream's data is short or inconsistent.
CString DamagedStreamText(LPCTSTR pszName);

// Runs read(IStream*) on the stream pszName. 0 when the stream is missing (nothing reported)
// or its data is short or damaged (reported through the document); read must change the
// document only after its last read, so a failed stream leaves the document as it was.
template <class F>
int ReadStream(CTranscriptDoc& doc, IStorage* pStorage, LPCTSTR pszName, F read)
{
    if (!pStorage)
        return 0;
    CStreamRef s;
    if (FAILED(pStorage->OpenStream(pszName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.Out())) || !s.Get())
        return 0;
    try
    {
        // The records are parsed from a copy of the whole stream: one read from the storage
        // instead of one for every field.
        CStreamRef copy;
        *copy.Out() = CopyStream(s.Get());
        read(copy.Get());
        return 1;
    }
    catch (const CArchiveException&)
    {
    }
    catch (const CInvalidArgException&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const CMemoryException&)
    {
    }
    doc.ReportMessage(DamagedStreamText(pszName), 0, 1, 1, 0);
    return 0;
}

// Creates (or replaces) the stream pszName and runs write(IStream*); 0 when the stream cannot
// be created or any value is not written whole.
template <class F>
int WriteStream(IStorage* pStorage, LPCTSTR pszName, F write)
{
    if (!pStorage)
        return 0;
    CStreamRef s;
    if (FAILED(pStorage->CreateStream(pszName, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, s.Out())) ||
        !s.Get())
        return 0;
    try
    {
        // The records are assembled in memory and reach the stream in one write.
        CStreamRef buffer;
        *buffer.Out() = new CMemStream;
        write(buffer.Get());
        const std::vector<BYTE>& data = static_cast<CMemStream*>(buffer.Get())->Data();
        return data.empty() || AfxStreamWriteAll(s.Get(), data.data(), static_cast<ULONG>(data.size())) ? 1 : 0;
    }
    catch (const CArchiveException&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const CMemoryException&)
    {
    }
    return 0;
}

}  // namespace tessstg
