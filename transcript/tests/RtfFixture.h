// Test helpers for the RTF writer and reader: a document as a new transcript starts, the bytes
// a writer produced, and a reader run over a text.
#pragma once

#include "EditFixture.h"
#include "LineText.h"
#include "rtf/RtfControlWords.h"
#include "rtf/RtfParser.h"
#include "storage/RtfExportTranscript.h"
#include "storage/RtfTranscriptClient.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

class CRtfDoc : public CEditDoc
{
public:
    CRtfDoc()
    {
        AddPageProp(CTessPageProp());
        SetPages({{{"", 2}}});
    }
    using CTranscriptDoc::m_bRealtime;
    using CTranscriptDoc::m_nLastStenoLinkPos;

    // One page of paragraph lines of style 2 holding the texts as they stand (brackets too).
    void SetRawLines(const std::vector<std::string>& texts)
    {
        SetPages({{}});
        for (const std::string& t : texts)
        {
            CTessString line(t.c_str(), 0);
            line.SetParagraph(1, 2);
            m_Pages[0].InsertLine(m_Pages[0].GetNumLines(), line);
        }
    }
    // One steno record per stroke, each with its time stamp.
    void AddStroke(const char* steno, CTime32 stamp)
    {
        CStroke s(CString(steno), 0);
        s.SetTimeStamp(stamp);
        m_StenoInfo.Add(CDocTranInfo(s, CTranFlags(0)));
    }
};

// A steno link command in the LineText.h form.
inline std::string Link(int first, int count)
{
    const uint32_t p = (static_cast<uint32_t>(first) & 0xFFFFFFu) | (static_cast<uint32_t>(count) << 24);
    return "[S" + std::to_string(static_cast<int32_t>(p)) + "]";
}

// The bytes written, without the line breaks the writer puts in (readers ignore them); a break
// that stood for the blank ending a control word before text becomes that blank.
inline std::string Bytes(const CMemFile& f)
{
    const std::vector<BYTE>& d = f.Data();
    std::string out;
    for (size_t i = 0; i < d.size(); ++i)
    {
        if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n')
        {
            const char next = i + 2 < d.size() ? static_cast<char>(d[i + 2]) : 0;
            if (!out.empty() && std::isalnum(static_cast<unsigned char>(out.back())) && next &&
                !std::strchr("\\{} /", next))
                out += ' ';
            ++i;
            continue;
        }
        out += static_cast<char>(d[i]);
    }
    return out;
}

// The whole document as the RTF save writes it.
inline std::string WriteDoc(CTranscriptDoc& doc, int bCre, bool bRaw = false)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CRtfExportTranscript writer(&doc);
        writer.Archive(ar, bCre);
        ar.Close();
    }
    return bRaw ? std::string(file.Data().begin(), file.Data().end()) : Bytes(file);
}

// Reads the text into the document at its start, as a file open does.
inline void ReadInto(CTranscriptDoc& doc, const std::string& rtf, bool bAppend = true,
                     CRtfTranscriptClient::RTF_IMPORT_MODES mode = CRtfTranscriptClient::ImportStyles)
{
    CMemFile file(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<UINT>(rtf.size()));
    CRtfTranscriptClient reader(&doc, mode, 1);
    CRtfParser parser(file, &reader);
    parser.Run(bAppend);
}

// Counts groups and tells whether every group that opened was closed, in order.
class CBraceCounter : public CRtfParserClient
{
public:
    long PushState() override
    {
        ++depth;
        ++groups;
        return 0;
    }
    long PopState() override
    {
        if (--depth < 0)
            negative = true;
        return 0;
    }
    long OutputSpecialChar(int) override { return 0; }
    long OutputSpecialControl(int) override { return 0; }
    long OutputText(const char*, bool) override { return 0; }
    long OutputProperty(int, int) override { return 0; }
    void SetDest(int) override {}
    int GetDest() override { return 0; }
    RTFTransTblEntry* GetTransTbl() override { return nullptr; }
    int GetTransTblEntries() override { return 0; }

    int depth = 0;
    int groups = 0;
    bool negative = false;
};

// Every brace of the text (escaped ones aside) pairs up.
inline bool Balanced(const std::string& rtf)
{
    CMemFile file(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<UINT>(rtf.size()));
    CBraceCounter counter;
    CRtfParser parser(file, &counter);
    parser.Run(false);
    return counter.depth == 0 && !counter.negative && counter.groups > 0;
}

// The part of the output after the opening properties (from the first "\s" of the body on).
inline std::string Body(const std::string& rtf)
{
    const size_t sheet = rtf.find("\\stylesheet");
    const size_t at = rtf.find("\\pgny", sheet);
    return at == std::string::npos ? rtf : rtf.substr(at);
}
