#pragma once
// The RTF/CRE dictionary writer: the header with the dictionary and translation-option groups,
// and one entry per Section (outline, translation with its formatting and conflict marks as
// control words, flags and date). Derived classes supply the entries and the destination.
#include "afx.h"
#include "rtf/RtfExport.h"
#include "steno/Steno.h"
#include "time/Time32.h"
#include "tran/TranFlags.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CRtfDictExport : public CRtfExport {
public:
    // Results of ExportToFile.
    enum : int {
        resultWritten = 0,
        resultCannotOpen = 2,   // the destination can be neither opened nor created
        resultNotRtf = 3,       // an existing destination does not end with a closing brace
    };

    // Reads the steno keyboard layout from the suite's settings.
    CRtfDictExport();
    CRtfDictExport(const CRtfDictExport& other);
    CRtfDictExport& operator=(const CRtfDictExport& other);
    ~CRtfDictExport() override;

    // Writes all entries, normally by calling Section once per entry.
    void Document() override = 0;
    // {\rtf1\ansi{\*\cxrev100}\cxdict{\*\cxsystem ...}\deff0 font table, style sheet, options.
    void Header() override;
    // Opens the destination, writes it and returns m_nResult.
    virtual int ExportToFile(CString strPath) = 0;
    // One entry on a line of its own.
    virtual void Section();
    virtual CString GetEnglish() = 0;
    virtual CSteno GetSteno() = 0;
    virtual CTranFlags GetFlags() = 0;
    virtual CTime32 GetDate() = 0;
    // The entry as its source stores it, read in place (valid until the next entry): the outline
    // as hex text (six digits a stroke), the translation, the flags and, when there is one, the
    // packed day. A source that has no such form returns FALSE and is asked GetSteno,
    // GetEnglish, GetFlags and GetDate instead; both give the same bytes.
    struct StoredEntry {
        std::string_view hex;
        std::string_view english;
        CTranFlags flags;
        bool hasPackedDate = false;
        WORD packedDate = 0;
    };
    virtual BOOL GetStoredEntry(StoredEntry& /*entry*/) { return FALSE; }

    short m_nStenoLayout = 0;
    int m_nResult = resultWritten;

protected:
    void Fonttbl();
    void Stylesheet();
    void Cxtranopt();
    void WriteSteno();
    void WriteEnglish();
    void WriteFlags();
    void WriteDate();
    void WriteStenoHex(std::string_view hex);
    void WriteEnglishText(std::string_view text, CTranFlags flags);
    void WriteFlagsOf(CTranFlags flags);
    void WritePackedDate(WORD packed);
    // Text with RTF's special characters (backslash and braces) escaped.
    void OutputEscaped(const CString& strText);

    // For the derived exporters. Writes the whole file (File) as the new content of strPath; the
    // old file stays as it was until the new one is complete. m_nResult is 0, or 2 when the
    // file cannot be created; write errors throw CFileException.
    int WriteWholeFile(const CString& strPath);
    // Adds the entries of Document before the closing brace of an existing RTF dictionary (white
    // space after the brace is passed over); a missing file is written whole. A file that does
    // not end with a closing brace is reported and left as it was (m_nResult 3).
    int AppendToFile(const CString& strPath);

private:
    std::string m_strSteno;  // the outline being written
    void AppendStroke(const CStroke& stroke, bool first);
    // The RTF forms of the strokes written, by their six hex digits (direct-mapped, made by
    // CStroke::AppendStrRtf on a miss, emptied at each export).
    struct StrokeForm {
        std::uint64_t digits = 0;
        bool used = false;
        bool empty = false;
        unsigned char length = 0;
        char form[37] = {};
    };
    static constexpr int kStrokeSlotBits = 12;
    static constexpr std::size_t kStrokeSlots = std::size_t{1} << kStrokeSlotBits;
    std::vector<StrokeForm> m_strokeForms;
    std::string m_strStroke;  // a stroke's form being made
    void TextOfSteno();  // the outline built, escaped
    // The local year, month and day of each entry date, worked out once an export: by day of
    // the time (GetDate) or by the packed day itself (GetStoredEntry), each direct-mapped so that
    // the days of thirty years have a slot of their own. The slots are small (the tables stay
    // in the processor's cache); the group's words are put together from the fields.
    struct DateFields {
        short year = 0;
        unsigned char month = 0;
        unsigned char day = 0;
    };
    struct DayByTime {
        LONG time = 0;
        bool used = false;
        DateFields fields;
    };
    struct DayByPacked {
        WORD packed = 0;
        bool used = false;
        DateFields fields;
    };
    static constexpr std::size_t kDateSlots = 16384;
    std::vector<DayByTime> m_daysByTime;
    std::vector<DayByPacked> m_daysByPacked;
    static DateFields FieldsOf(const CTime32& date);
    void WriteDateGroup(const DateFields& fields);
    static constexpr std::size_t kDateWordsMax = 46;  // a longer group is written word by word
    std::string m_strDateOpen;   // the words that open the date group
    std::string m_strDateWords;  // the group being written
    std::string m_strStenoOpen;  // the words that open the outline group

    // Runs body with the output going to file through the writer's buffer.
    template <class Body>
    void WriteTo(CFile& file, Body body);
};
