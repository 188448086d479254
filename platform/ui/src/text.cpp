/*
 * Converts text between single-byte Windows-1252 strings and Qt's UTF-16 strings, one character
 * per byte, with '?' taking the place of what the code page cannot hold.
 */
#include "ui/text.h"

#include "afx/codepage.h"

#include <cstring>
#include <string>

QChar AfxCharToQt(char c)
{
    // Without the unsigned cast a byte such as 0xE9 would arrive negative where char is signed.
    return QChar(static_cast<char16_t>(AfxCodePointOf1252(static_cast<unsigned char>(c))));
}

char AfxCharFromQt(QChar qc)
{
    char b = '?';
    AfxByteOf1252(qc.unicode(), b);
    return b;
}

QString ToQt(const char* psz, int nLength)
{
    QString out;
    if (psz == nullptr)
        return out;
    // A negative length means null-terminated; a given length is used as it is, so embedded nulls
    // survive.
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

// Tells a real '?' from a replaced character, which FromQt's result cannot show.
bool AfxFitsWindows1252(const QString& str)
{
    char b = 0;
    for (const QChar c : str)
        if (!AfxByteOf1252(c.unicode(), b))
            return false;
    return true;
}
