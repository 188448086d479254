// Word-processor documents: RTF for the word processor and the ".doc" conversion.
#include "model/TranscriptDoc.h"
#include "rtf/RtfParser.h"
#include "storage/DocConverter.h"
#include "storage/DocExportTranscript.h"
#include "storage/DocTranscriptClient.h"

#include "afx/archive.h"
#include "afx/file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A private folder for the intermediate RTF, removed with its content.
class CTempFolder
{
public:
    CTempFolder()
    {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string templ = (base / "tess-doc-XXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            m_path = buf.data();
    }
    ~CTempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    bool IsValid() const { return !m_path.empty(); }
    CString File(const char* pszName) const { return CString((m_path / pszName).string().c_str()); }

private:
    fs::path m_path;
};
// The 8-bit form of a Unicode character in the transcript's code page (Windows-1252), as RTF.
std::string AnsiRtf(long cp)
{
    static const unsigned short kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    switch (cp)
    {
    case 0x2014:
        return "\\emdash ";
    case 0x2013:
        return "\\endash ";
    case 0x2018:
        return "\\lquote ";
    case 0x2019:
        return "\\rquote ";
    case 0x201C:
        return "\\ldblquote ";
    case 0x201D:
        return "\\rdblquote ";
    case 0x00A0:
        return "\\~";
    default:
        break;
    }
    char buf[8];
    if (cp == '\\' || cp == '{' || cp == '}')
        return std::string("\\") + static_cast<char>(cp);
    if (cp >= 0x20 && cp < 0x80)
        return std::string(1, static_cast<char>(cp));
    int byte = -1;
    if (cp >= 0xA0 && cp <= 0xFF)
        byte = static_cast<int>(cp);
    for (int i = 0; i < 32 && byte < 0; ++i)
        if (kHigh[i] == cp)
            byte = 0x80 + i;
    if (byte < 0)
        return "?";
    snprintf(buf, sizeof buf, "\\'%02x", byte);
    return buf;
}

// Rewrites the Unicode characters ("\\uN" and its fallback of "\\ucN" characters) of an RTF
// text as the 8-bit characters the reader takes; everything else is copied unchanged.
std::string AnsiFromUnicodeRtf(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    std::vector<int> uc{1};
    const size_t n = in.size();
    size_t i = 0;
    // One character of a fallback: an escape, a hex character, a control word or a plain byte.
    auto skipChar = [&]() -> bool {
        if (i >= n || in[i] == '{' || in[i] == '}')
            return false;
        if (in[i] != '\\')
        {
            ++i;
            return true;
        }
        if (i + 1 < n && in[i + 1] == '\'')
        {
            i = std::min(n, i + 4);
            return true;
        }
        if (i + 1 < n && isalpha(static_cast<unsigned char>(in[i + 1])))
        {
            i += 1;
            while (i < n && isalpha(static_cast<unsigned char>(in[i])))
                ++i;
            if (i < n && in[i] == '-')
                ++i;
            while (i < n && isdigit(static_cast<unsigned char>(in[i])))
                ++i;
            if (i < n && in[i] == ' ')
                ++i;
            return true;
        }
        i = std::min(n, i + 2);
        return true;
    };
    while (i < n)
    {
        const char c = in[i];
        if (c == '{')
        {
            uc.push_back(uc.back());
            out += c;
            ++i;
            continue;
        }
        if (c == '}')
        {
            if (uc.size() > 1)
                uc.pop_back();
            out += c;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= n || !isalpha(static_cast<unsigned char>(in[i + 1])))
        {
            // Escapes and hex characters are copied whole, so their bytes are never taken apart.
            const size_t len = c != '\\' ? 1 : (i + 1 < n && in[i + 1] == '\'') ? 4 : 2;
            out.append(in, i, len);
            i += len;
            continue;
        }
        size_t j = i + 1;
        while (j < n && isalpha(static_cast<unsigned char>(in[j])))
            ++j;
        const std::string word = in.substr(i + 1, j - i - 1);
        size_t k = j;
        if (k < n && in[k] == '-')
            ++k;
        while (k < n && isdigit(static_cast<unsigned char>(in[k])))
            ++k;
        const bool bHasNumber = k > j && isdigit(static_cast<unsigned char>(in[k - 1]));
        const long value = bHasNumber ? strtol(in.c_str() + j, nullptr, 10) : 0;
        if (k < n && in[k] == ' ')
            ++k;
        if (word == "uc" && bHasNumber)
        {
            uc.back() = static_cast<int>(std::max(0L, std::min(value, 16L)));
            i = k;
            continue;
        }
        if (word == "u" && bHasNumber)
        {
            out += AnsiRtf(value < 0 ? value + 65536 : value);
            i = k;
            for (int s = 0; s < uc.back() && skipChar(); ++s)
            {
            }
            continue;
        }
        out.append(in, i, k - i);
        i = k;
    }
    return out;
}

// Converts as CDocConverter::Convert does; a conversion stopped at the time-out is told with the
// size of transcript from which the office converter does not finish in that time.
void ConvertWithinLimit(CDocConverter& converter, const CString& strSource, const CString& strDest, short nFormat)
{
    const auto start = std::chrono::steady_clock::now();
    try
    {
        converter.Convert(strSource, strDest, nFormat);
    }
    catch (CDocConverterException& e)
    {
        if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(CDocConverter::kTimeoutSeconds))
        {
            // Measured sizes (README, "What the suite does not do yet").
            CString strSize;
            if (nFormat == CDocConverter::FormatDocument)
                strSize.Format(" The office converter does not finish the \".doc\" of a transcript of more than "
                               "about 3,500 pages in %d seconds: save this one as Rich Text Format (RTF/CRE), "
                               "which word processors open too.",
                               CDocConverter::kTimeoutSeconds);
            else
                strSize.Format(" The office converter does not finish a \".doc\" of more than about 5,000 pages "
                               "in %d seconds: save it as Rich Text Format in the word processor and open that.",
                               CDocConverter::kTimeoutSeconds);
            e.m_strMessage += strSize;
        }
        throw;
    }
}
}  // namespace

void CTranscriptDoc::ArchiveDOC(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A failed write goes to the caller, which reports it and keeps the file it replaces.
        CDocExportTranscript writer(this);
        writer.Archive(ar, 0);
        return;
    }
    const int bRealtime = m_bRealtime;
    m_bRealtime = 0;
    try
    {
        CDocTranscriptClient reader(this);
        m_nLastStenoLinkPos = reader.GetCurrentStenoLinkPos();
        CRtfParser parser(*ar.GetFile(), &reader);
        reader.SetScanner(parser.GetScannerPtr());
        parser.Run(false);
        m_nLastStenoLinkPos = reader.GetCurrentStenoLinkPos();
    }
    catch (...)
    {
        m_bRealtime = bRealtime;
        throw;
    }
    m_bRealtime = bRealtime;
}

BOOL CTranscriptDoc::SaveDocFile(LPCTSTR pszPath)
{
    CDocConverter converter;
    if (!converter.IsAvailable())
    {
        ReportMessage(CDocConverter::kNotAvailable, 0, 0, 0, 0);
        return FALSE;
    }
    // The RTF is written beside nothing the user owns: the chosen file is replaced only by a
    // finished conversion.
    CTempFolder temp;
    if (!temp.IsValid())
    {
        ReportMessage("Cannot save transcript file. Can't open source file.", 0, 0, 0, 0);
        return FALSE;
    }
    const CString strRtf = temp.File("export.rtf");
    {
        CFile file;
        CFileException error;
        if (!file.Open(strRtf, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error))
        {
            error.ReportError();
            return FALSE;
        }
        // What the writer cannot do is told like a failed conversion; the chosen file stays.
        CArchive ar(&file, CArchive::store);
        try
        {
            ArchiveDOC(ar);
            ar.Close();
            file.Close();
        }
        catch (CException& e)
        {
            ar.Abort();
            file.Abort();
            const CString reason = e.GetErrorMessage();
            ReportMessage(CString("Cannot save transcript file. ") +
                              (reason.IsEmpty() ? CString("The transcript could not be written.") : reason),
                          0, 0, 0, 0);
            return FALSE;
        }
    }
    try
    {
        ConvertWithinLimit(converter, strRtf, pszPath, CDocConverter::FormatDocument);
    }
    catch (CDocConverterException& e)
    {
        ReportMessage(CString("Cannot save transcript file. ") + e.m_strMessage, 0, 0, 0, 0);
        return FALSE;
    }
    return TRUE;
}

BOOL CTranscriptDoc::OpenDocFile(LPCTSTR pszPath)
{
    CDocConverter converter;
    if (!converter.IsAvailable())
    {
        ReportMessage(CDocConverter::kNotAvailable, 0, 0, 0, 0);
        return FALSE;
    }
    CTempFolder temp;
    if (!temp.IsValid())
        return FALSE;
    // The converted RTF keeps the ".doc" extension of the road it is read on.
    const CString strRtf = temp.File("import.doc");
    try
    {
        ConvertWithinLimit(converter, pszPath, strRtf, CDocConverter::FormatRtf);
    }
    catch (CDocConverterException& e)
    {
        ReportMessage(CString("Cannot open transcript file. ") + e.m_strMessage, 0, 0, 0, 0);
        return FALSE;
    }
    std::vector<BYTE> data;
    if (!AfxReadWholeFile(strRtf, data))
        return FALSE;
    const std::string rtf = AnsiFromUnicodeRtf(std::string(data.begin(), data.end()));
    if (!AfxWriteFileAtomic(strRtf, rtf.data(), rtf.size()))
        return FALSE;
    CFile file;
    if (!file.Open(strRtf, CFile::modeRead | CFile::typeBinary))
        return FALSE;
    CArchive ar(&file, CArchive::load);
    ArchiveDOC(ar);
    return TRUE;
}
