#include "ui/text.h"

#include <cstring>
#include <string>

namespace {

// Code points of the bytes 0x80..0x9F; the five unassigned bytes keep their C1 code point.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar AfxCharToQt(char c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b < 0xA0)
        return QChar(kHigh[b - 0x80]);
    return QChar(static_cast<char16_t>(b));
}

char AfxCharFromQt(QChar qc)
{
    const char16_t u = qc.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

QString ToQt(const char* psz, int nLength)
{
    QString out;
    if (psz == nullptr)
        return out;
    if (nLength < 0)
        nLength = static_cast<int>(std::strlen(psz));
    out.resize(nLength);
    QChar* p = out.data();
    for (int i = 0; i < nLength; ++i)
        p[i] = AfxCharToQt(psz[i]);
    return out;
}

QString ToQt(const CString& str)
{
    return ToQt(str.GetString(), str.GetLength());
}

CString FromQt(const QString& str)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(str.size()));
    const QChar* p = str.constData();
    const qsizetype n = str.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A surrogate pair is one character outside the code page: one '?'.
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
            bytes.push_back('?');
            ++i;
            continue;
        }
        bytes.push_back(AfxCharFromQt(p[i]));
    }
    return CString(bytes.data(), static_cast<int>(bytes.size()));
}

bool AfxFitsWindows1252(const QString& str)
{
    for (const QChar c : str)
        if (c != QLatin1Char('?') && AfxCharFromQt(c) == '?')
            return false;
    return true;
}
