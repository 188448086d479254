/*
 * Moves values, strings and counts between memory and a CFile through one buffer. When storing,
 * m_bufLen counts the bytes waiting for Flush; when loading, the bytes from m_bufPos up to
 * m_bufLen are fetched but not yet handed out. Read may return less than asked, while EnsureRead
 * turns a short read into an end-of-file exception. Finish a storing archive with Close, because
 * the destructor hides write failures.
 */
#include "afx/archive.h"

#include "afx/collections.h"

#include <algorithm>
#include <cstring>

// The buffer has at least 512 bytes, whatever size is asked for, including zero or a negative one.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize)
    : m_pFile(pFile), m_nMode(nMode), m_buf(static_cast<std::size_t>(std::max(nBufSize, 512))) {
    if (pFile) m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive() {
    // A last chance to write pending bytes. Exceptions are swallowed because one that left the
    // destructor would end the program.
    if (!m_closed && IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

// Call this only once the buffer is used up, since it overwrites the contents. A resulting
// m_bufLen of 0 means the end of the file.
void CArchive::FillBuffer() {
    m_bufPos = 0;
    m_bufLen = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_bufPos == m_bufLen) {
            // Large reads go straight to the file.
            if (nMax - done >= m_buf.size()) {
                // The buffer is empty here, so going straight to the file keeps the byte order.
                // The loop ends after this one read, and a short count is passed on to the caller.
                const UINT n = m_pFile->Read(out + done, nMax - done);
                done += n;
                break;
            }
            FillBuffer();
            if (m_bufLen == 0) break;
        }
        const std::size_t n = std::min<std::size_t>(nMax - done, m_bufLen - m_bufPos);
        std::memcpy(out + done, m_buf.data() + m_bufPos, n);
        m_bufPos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nMax) {
    if (Read(lpBuf, nMax) != nMax) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    // Pending bytes must go out first to keep the order. With a 512-byte buffer holding 500 bytes,
    // a write of 20 flushes and is then buffered at the start, while a write of 600 flushes and
    // goes directly to the file.
    if (m_bufLen + nMax > m_buf.size()) {
        Flush();
        if (nMax >= m_buf.size()) {
            m_pFile->Write(in, nMax);
            return;
        }
    }
    std::memcpy(m_buf.data() + m_bufLen, in, nMax);
    m_bufLen += nMax;
}

void CArchive::Flush() {
    if (IsStoring() && m_bufLen) {
        const std::size_t n = m_bufLen;
        // The count is cleared before the write, so that if the write throws, the destructor does
        // not send the same bytes again.
        m_bufLen = 0;
        m_pFile->Write(m_buf.data(), static_cast<UINT>(n));
    }
}

void CArchive::Close() {
    if (IsStoring()) Flush();
    m_closed = true;
}

// Drops the pending bytes and marks the archive closed, so the destructor writes nothing.
void CArchive::Abort() {
    m_bufLen = 0;
    m_closed = true;
}

// The file position is already past the buffered bytes, so the unread ones are added back. With
// length 1000, position 512 and 100 of 512 buffered bytes used, 488 + 412 = 900 are left.
ULONGLONG CArchive::BytesLeft() const {
    const ULONGLONG len = m_pFile->GetLength();
    const ULONGLONG pos = m_pFile->GetPosition();
    return (len > pos ? len - pos : 0) + (m_bufLen - m_bufPos);
}

// Rejects a length read from the stream before memory is allocated for it. A file that throws when
// asked for its size is held to kMaxUnboundedLength instead.
void CArchive::CheckLength(ULONGLONG nBytes) {
    ULONGLONG left;
    try {
        left = BytesLeft();
    } catch (const CFileException&) {
        left = kMaxUnboundedLength;
    }
    if (nBytes > left) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// Takes at most 8 bytes, lowest first, and so works from the last one back: the bytes 34 12 give
// 0x1234 on any host.
ULONGLONG CArchive::GetLE(int nBytes) {
    BYTE b[8];
    EnsureRead(b, static_cast<UINT>(nBytes));
    ULONGLONG v = 0;
    for (int i = nBytes - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

CArchive& CArchive::operator<<(float v) {
    DWORD bits;
    // Copying the bits keeps the exact pattern, NaN payloads included, without reading a float
    // through an integer pointer.
    std::memcpy(&bits, &v, 4);
    return PutLE(bits);
}

CArchive& CArchive::operator<<(double v) {
    ULONGLONG bits;
    std::memcpy(&bits, &v, 8);
    return PutLE(bits);
}

CArchive& CArchive::operator>>(float& v) {
    const DWORD bits = static_cast<DWORD>(GetLE(4));
    std::memcpy(&v, &bits, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& v) {
    const ULONGLONG bits = GetLE(8);
    std::memcpy(&v, &bits, 8);
    return *this;
}

CArchive& CArchive::operator<<(const CString& s) {
    const DWORD n = static_cast<DWORD>(s.GetLength());
    // A length of 254 takes the single byte FE, and 255 takes FF FF 00. Length 0xFFFE must use the
    // longest form, because the reader takes that word as the mark for 16-bit text.
    if (n < 255) {
        *this << static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << n;
    }
    Write(s.GetString(), n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s) {
    // The length prefix; 0xFF 0xFFFE announces a string of 16-bit characters.
    bool wide = false;
    ULONGLONG n;
    // Runs a second time only after the 16-bit mark, which is followed by an ordinary length
    // prefix.
    for (;;) {
        BYTE b;
        *this >> b;
        n = b;
        if (b == 0xFF) {
            WORD w;
            *this >> w;
            n = w;
            if (w == 0xFFFE) {
                // Refusing a second mark keeps a stream of repeated marks from holding the loop.
                if (wide) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
                wide = true;
                continue;
            }
            if (w == 0xFFFF) {
                DWORD d;
                *this >> d;
                n = d;
                // An all-ones DWORD is a further escape, with the real length in the next 8 bytes.
                if (d == 0xFFFFFFFFu) n = GetLE(8);
            }
        }
        break;
    }
    const ULONGLONG bytes = wide ? n * 2 : n;
    CheckLength(bytes);
    if (!wide) {
        std::string text(static_cast<std::size_t>(n), '\0');
        EnsureRead(text.data(), static_cast<UINT>(n));
        s = CString(std::move(text));
    } else {
        std::string text;
        text.reserve(static_cast<std::size_t>(n));
        for (ULONGLONG i = 0; i < n; ++i) {
            const WORD c = static_cast<WORD>(GetLE(2));
            // Units below 0x100 keep their value as one byte; others become a question mark, so
            // the text still has n characters.
            text += c < 0x100 ? static_cast<char>(c) : '?';
        }
        s = CString(std::move(text));
    }
    return *this;
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
    // A count of exactly 65535 needs the long form, since the word 0xFFFF is the escape that
    // ReadCount looks for.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(dwCount);
    }
}

DWORD_PTR CArchive::ReadCount() {
    WORD w;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD d;
    *this >> d;
    return d;
}

void CArchive::WriteString(LPCTSTR lpsz) {
    if (lpsz) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

// Returns FALSE only when not a single byte could be read, so a blank line gives TRUE with an
// empty string. A last line without a newline is still delivered, and one carriage return before
// the line end is dropped.
BOOL CArchive::ReadString(CString& rString) {
    std::string line;
    BYTE c;
    bool any = false;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rString = CString(std::move(line));
    return any ? TRUE : FALSE;
}

void CStringArray::Serialize(CArchive& ar) { SerializeArray(ar, *this); }
