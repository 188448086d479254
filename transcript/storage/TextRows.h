// Row reading and the small text tests shared by the readers of the page-image, Amicus and
// Summation formats.
#pragma once

#include "afx.h"

#include <memory>
#include <string>

// Reads the rows of the file behind a loading archive, opened again by its path for reading
// (others may read it, not write it); rows end at "\n", a "\r" before it is dropped. An archive
// on a file without a path (a memory file) is read directly.
class CTextRowReader
{
public:
    explicit CTextRowReader(CArchive& ar);
    ~CTextRowReader();
    CTextRowReader(const CTextRowReader&) = delete;
    CTextRowReader& operator=(const CTextRowReader&) = delete;

    // FALSE at the end of the file; file errors throw CFileException.
    BOOL ReadRow(std::string& row);

private:
    std::unique_ptr<CFile> m_pFile;
    std::unique_ptr<CArchive> m_pArchive;
    CArchive* m_pRead;
};

namespace tessrows
{
inline constexpr char FormFeed = 12;

inline std::string TrimLeft(const std::string& s)
{
    const size_t n = s.find_first_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(n);
}

inline int LeadingSpaces(const std::string& s)
{
    const size_t n = s.find_first_not_of(' ');
    return static_cast<int>(n == std::string::npos ? s.size() : n);
}

// The text without its first n characters (empty when it is shorter).
inline std::string DropLeft(const std::string& s, size_t n)
{
    return n >= s.size() ? std::string() : s.substr(n);
}

inline bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// Begins with a question, answer or by-line marker.
inline bool StartsWithMarker(const std::string& s)
{
    return StartsWith(s, "Q.") || StartsWith(s, "A.") || StartsWith(s, "BY");
}

inline bool ContainsMarker(const std::string& s)
{
    return s.find("Q.") != std::string::npos || s.find("A.") != std::string::npos ||
           s.find("BY") != std::string::npos;
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One to three characters, all digits: a line number standing alone.
inline bool IsBareLineNumber(const std::string& s)
{
    if (s.empty() || s.size() > 3)
        return false;
    for (char c : s)
        if (!IsDigit(c))
            return false;
    return true;
}
}  // namespace tessrows
