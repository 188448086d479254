/*
 * Writes a steno dictionary as an RTF file, or adds entries to an existing one. WriteWholeFile and
 * AppendToFile choose the target and run the output through WriteTo, which points the writer at
 * it, empties the caches and buffers the result. Section writes one entry in a fixed order:
 * outline, translation, flags, date. It takes the entry's stored form when there is one and
 * otherwise goes through the entry's objects; both routes share the same text, flag and date
 * writers. Small tables indexed by stroke digits or day spare repeated conversions, and they hold
 * good only for one layout and time zone.
 */
#include "rtfdict/RtfDictExport.h"

#include "database/DictDates.h"

#include "rtf/RtfControlWords.h"
#include "settings/TessalyData.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Space and the codes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return), whatever
// the locale.
bool IsWhite(BYTE c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether t holds a character RTF escapes (one pass; find_first_of asks memchr once a character).
bool NeedsEscape(std::string_view t) {
    for (const char c : t)
        if (c == '\\' || c == '{' || c == '}') return true;
    return false;
}

// The characters of a translation that become control words, conflict groups or escapes.
bool IsMarkOrSpecial(char c) {
    switch (c) {
        case '<': case '>': case '[': case ']': case '|': case '~': case '\\': case '{': case '}': return true;
        default: return false;
    }
}

}  // namespace

CRtfDictExport::CRtfDictExport() {
    // An entry is one line, whatever its length: a reader that takes the file line by line
    // never finds an entry broken inside its text or between "{" and "\*".
    m_bBreakBetweenGroupsOnly = TRUE;
    // WriteStenoHex and AppendStroke use this layout for each stroke they format.
    CTessalyData settings;
    m_nStenoLayout = settings.GetStenoKeyboardLayout();
}

CRtfDictExport::CRtfDictExport(const CRtfDictExport& other) = default;

CRtfDictExport& CRtfDictExport::operator=(const CRtfDictExport& other) = default;

CRtfDictExport::~CRtfDictExport() = default;

// For plain text that must not be read as RTF. Text without a backslash or brace goes out as it
// is, with no copy made; otherwise "a{b" becomes "a\{b".
void CRtfDictExport::OutputEscaped(const CString& strText) {
    const std::string_view t = strText.view();
    if (!NeedsEscape(t)) {
        Text(t);
        return;
    }
    std::string out;
    out.reserve(t.size() + 8);
    for (char c : t) {
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    Text(out);
}

// Writes the part ahead of the entries. \rtf1 has to come first, since RTF readers know the format
// by it, and \deff0 refers to the font f0 that Fonttbl defines.
void CRtfDictExport::Header() {
    OutputKeyParam(szRTFCW_rtf, 1);
    OutputKeyword(szRTFCW_ansi);
    Cxrev();
    OutputKeyword(szRTFCW_cxdict);
    BreakBeforeGroup();
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxsystem, kIgnorable);
    // The system string is free text, so it is escaped; a stray brace in it would otherwise end
    // the group early.
    OutputEscaped(GetSystemString());
    OutputKeyword(szRTFGROUPEND);
    OutputKeyParam(szRTFCW_deff, 0);
    BreakBeforeGroup();
    Fonttbl();
    BreakBeforeGroup();
    Stylesheet();
    BreakBeforeGroup();
    Cxtranopt();
}

void CRtfDictExport::Fonttbl() {
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_fonttbl);
    // This string is RTF already, braces included, so it must not pass through OutputEscaped.
    OutputText("{\\f0\\fmodern Courier New;}");
    OutputKeyword(szRTFGROUPEND);
}

void CRtfDictExport::Stylesheet() {
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_stylesheet);
    const char* const names[] = {"Normal;", "Question;", "Answer;", "Colloquy;"};
    // The position in names is the style number: Question 1, Answer 2, Colloquy 3.
    // WriteEnglishText writes these same numbers for {Q}, {A} and {C}, so a change of order here
    // has to be made there too.
    for (int i = 0; i < 4; ++i) {
        BreakBeforeGroup();
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyParam(szRTFCW_s, i);
        OutputText(names[i]);
        OutputKeyword(szRTFGROUPEND);
    }
    OutputKeyword(szRTFGROUPEND);
}

void CRtfDictExport::Cxtranopt() {
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxtranopt, kIgnorable);
    OutputKeyword(szRTFCW_numbar);
    OutputKeyword(szRTFGROUPEND);
}

void CRtfDictExport::Section() {
    // The line break comes before the entry, not after it, and the column count is set back by
    // hand to match the new line.
    Write("\r\n", 2);
    m_nOutputColumn = 1;
    StoredEntry entry;
    // The stored form is written straight from its hex digits and packed date, without a CSteno, a
    // translation string or a CTime32 being fetched for the entry.
    if (GetStoredEntry(entry)) {
        WriteStenoHex(entry.hex);
        WriteEnglishText(entry.english, entry.flags);
        WriteFlagsOf(entry.flags);
        // An entry without a packed date still gets its date, by way of GetDate.
        if (entry.hasPackedDate)
            WritePackedDate(entry.packedDate);
        else
            WriteDate();
        return;
    }
    WriteSteno();
    WriteEnglish();
    WriteFlags();
    WriteDate();
}

void CRtfDictExport::WriteSteno() {
    // The opening words are joined once and kept for later entries, so that they can go out in a
    // single write.
    if (m_strStenoOpen.empty()) m_strStenoOpen.append(szRTFGROUPBEGIN).append(szRTFCS_OPTDEST).append(szRTFCW_cxs);
    // When the joined words are not taken in one piece, the same group opening is written word by
    // word.
    if (!WriteWithinLine(m_strStenoOpen)) {
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxs, kIgnorable);
    }
    // The outline's RTF form (CSteno::GetStrRtf), escaped, stroke by stroke.
    const CSteno steno = GetSteno();
    m_strSteno.clear();
    for (int i = 0; i < steno.GetStrokeCount(); ++i) AppendStroke(steno[i], i == 0);
    TextOfSteno();
    OutputKeyword(szRTFGROUPEND);
}

// Does the work of WriteSteno from hex digits, six to a stroke. The RTF form of a stroke is looked
// up in m_strokeForms by its digits and made only when the slot holds something else. The strokes
// gather in m_strSteno and are escaped together at the end.
void CRtfDictExport::WriteStenoHex(std::string_view hex) {
    if (m_strStenoOpen.empty()) m_strStenoOpen.append(szRTFGROUPBEGIN).append(szRTFCS_OPTDEST).append(szRTFCW_cxs);
    if (!WriteWithinLine(m_strStenoOpen)) {
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxs, kIgnorable);
    }
    // The strokes as CSteno::SetStrHex reads them, without an outline made; the form of each
    // stroke's six digits is kept once made.
    m_strSteno.clear();
    if (m_strokeForms.size() != kStrokeSlots) m_strokeForms.assign(kStrokeSlots, StrokeForm());
    for (std::size_t start = 0; start < hex.size(); start += 6) {
        // A last piece of fewer than six digits goes round the table, because the copy below reads
        // six characters. With 14 digits, the strokes start at 0, 6 and 12, and the last has two
        // digits.
        if (start + 6 > hex.size()) {
            AppendStroke(CSteno::StrokeFromHex(hex, start), start == 0);
            break;
        }
        // Starts at zero so that the two bytes not copied into are the same each time; the slot
        // comparison looks at all eight.
        std::uint64_t digits = 0;
        std::memcpy(&digits, hex.data() + start, 6);
        // The multiplication spreads the digits over the upper bits, and the shift keeps the top
        // kStrokeSlotBits of them as the index.
        StrokeForm& slot = m_strokeForms[(digits * 0x9E3779B97F4A7C15ull) >> (64 - kStrokeSlotBits)];
        // Different strokes can share a slot, so the digits are compared in full; the newcomer
        // replaces the older stroke.
        if (!slot.used || slot.digits != digits) {
            const CStroke stroke = CSteno::StrokeFromHex(hex, start);
            m_strStroke.clear();
            stroke.AppendStrRtf(m_strStroke, m_nStenoLayout);
            // A form too long for the slot is written without being kept. The slot has not been
            // touched yet, so what it held stays valid.
            if (m_strStroke.size() > sizeof slot.form) {  // no layout makes one so long
                AppendStroke(stroke, start == 0);
                continue;
            }
            slot.digits = digits;
            slot.used = true;
            slot.empty = stroke.IsEmpty();
            slot.length = static_cast<unsigned char>(m_strStroke.size());
            std::memcpy(slot.form, m_strStroke.data(), m_strStroke.size());
        }
        // As AppendStroke: a later stroke without keys is left out.
        if (start != 0 && slot.empty) continue;
        // The separator depends on what has been written, so a first stroke that gave no text
        // leaves no leading "/".
        if (start != 0 && !m_strSteno.empty()) m_strSteno += '/';
        m_strSteno.append(slot.form, slot.length);
    }
    TextOfSteno();
    OutputKeyword(szRTFGROUPEND);
}

// Only a later stroke may be dropped for having no keys; the first is formatted even when empty.
// WriteStenoHex repeats these rules for its stored forms, so the two have to change together.
void CRtfDictExport::AppendStroke(const CStroke& stroke, bool first) {
    if (!first && stroke.IsEmpty()) return;
    if (!first && !m_strSteno.empty()) m_strSteno += '/';
    stroke.AppendStrRtf(m_strSteno, m_nStenoLayout);  // CStroke::GetStrRtf's form
}

void CRtfDictExport::TextOfSteno() {
    // Escaped as a whole: the '/' between strokes needs no escape.
    if (!NeedsEscape(m_strSteno)) {
        Text(m_strSteno);
        return;
    }
    std::string escaped;
    for (const char c : m_strSteno) {
        if (c == '\\' || c == '{' || c == '}') escaped += '\\';
        escaped += c;
    }
    Text(escaped);
}

void CRtfDictExport::WriteEnglish() {
    const CTranFlags flags = GetFlags();
    // A local string, because the view passed on points into its characters.
    const CString text = GetEnglish();
    WriteEnglishText(text.view(), flags);
}

// Turns a translation into RTF text and control words. A suffix gets \cxds ahead of the text and a
// prefix gets it behind; with letters attached, the text between lies in a \cxfing group. Marks
// become control words, and other text gathers in run, already escaped, until the next control
// word or the end.
void CRtfDictExport::WriteEnglishText(std::string_view t, CTranFlags flags) {
    // The search for a single "{" spares the three longer searches in texts without braces. With
    // {Q}, {A} or {C} present, the leading \cxds is left out.
    const bool hasQAC = t.find('{') != t.npos &&
                        (t.find("{Q}") != t.npos || t.find("{A}") != t.npos || t.find("{C}") != t.npos);
    if (flags.GetSuffix() && !hasQAC) OutputKeyword(szRTFCW_cxds);
    if (flags.GetAttachLetters()) {
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxfing);
    }
    bool wroteQA = false;
    // This path returns early, so it has to close the \cxfing group and write the prefix's \cxds
    // itself, as the end of the method does.
    if (std::none_of(t.begin(), t.end(), IsMarkOrSpecial)) {
        // Nothing in it becomes a control word or needs an escape.
        if (!t.empty()) Text(t);
        if (flags.GetAttachLetters()) OutputKeyword(szRTFGROUPEND);
        if (flags.GetPrefix()) OutputKeyword(szRTFCW_cxds);
        return;
    }
    std::string run;  // plain text waiting for the next control word
    // Waiting text has to go out before a control word, or the two would change places in the
    // file.
    auto flush = [&] {
        if (run.empty()) return;
        Text(run);
        run.clear();
    };
    auto keyword = [&](const char* word) {
        flush();
        OutputKeyword(word);
    };
    // Only a well-formed conflict ("[" then choices split by "|", then "]", nothing nested)
    // becomes conflict groups; any other bracket or bar is text, so the groups always balance.
    std::vector<bool> conflictMark(t.size(), false);
    // In "[a|b]" the marks fall on 0, 2 and 4. "[sic]" has no bar and stays text. In "[a[b|c]" the
    // first bracket meets another "[" before any "]", so it stays text and the scan goes on to
    // mark 2, 4 and 6.
    for (std::size_t i = t.find('['); i != t.npos; i = t.find('[', i + 1)) {
        const std::size_t close = t.find_first_of("[]", i + 1);
        if (close == t.npos || t[close] != ']') continue;
        const std::string_view inside = t.substr(i + 1, close - i - 1);
        if (inside.find('|') == inside.npos) continue;
        conflictMark[i] = conflictMark[close] = true;
        for (std::size_t k = i + 1; k < close; ++k)
            if (t[k] == '|') conflictMark[k] = true;
        // The search resumes after the closing bracket, as what lies before it is settled.
        i = close;
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        const std::string_view rest = t.substr(i);
        // Taken care of before the switch, whose bracket and bar cases open and close groups and
        // rely on the marks being complete.
        if ((c == '[' || c == '|' || c == ']') && !conflictMark[i]) {
            run += c;
            continue;
        }
        switch (c) {
            case '<': keyword(szRTFCW_par); break;
            case '>': keyword(szRTFCW_tab); break;
            // "[a|b]" comes out as an outer \cxconf group with a \cxc group for each choice:
            // {\cxconf [{\cxc a}|{\cxc b}]}. The "[" opens two groups, a bar closes one and opens
            // the next, and the "]" closes both.
            case '[':
                keyword(szRTFGROUPBEGIN);
                OutputKeyword(szRTFCW_cxconf);
                OutputText("[");
                OutputKeyword(szRTFGROUPBEGIN);
                OutputKeyword(szRTFCW_cxc);
                break;
            case '|':
                keyword(szRTFGROUPEND);
                OutputText("|");
                OutputKeyword(szRTFGROUPBEGIN);
                OutputKeyword(szRTFCW_cxc);
                break;
            case ']':
                keyword(szRTFGROUPEND);
                OutputText("]");
                OutputKeyword(szRTFGROUPEND);
                break;
            case '~': keyword(szRTFCW_cxorvods); break;
            // The escape goes straight into run, which flush passes to Text without escaping it
            // again.
            case '\\': run += "\\\\"; break;
            case '}': run += "\\}"; break;
            case '{':
                // A question or answer starts a new paragraph in style 1 or 2, followed by a \cxa
                // group holding the letter Q or A.
                if (rest.substr(0, 3) == "{Q}" || rest.substr(0, 3) == "{A}") {
                    const bool question = rest[1] == 'Q';
                    keyword(szRTFCW_par);
                    OutputKeyParam(szRTFCW_s, question ? 1 : 2);
                    OutputKeyword(szRTFGROUPBEGIN);
                    OutputKeyParam(szRTFCW_cxa, 0);
                    OutputText(question ? "Q" : "A");
                    OutputKeyword(szRTFGROUPEND);
                    // Stops the \cxds that a prefix would otherwise get at the end.
                    wroteQA = true;
                    // Two here and one from the loop pass over the three characters of the mark.
                    i += 2;
                } else if (rest.substr(0, 3) == "{C}") {
                    keyword(szRTFCW_par);
                    // wroteQA stays false for {C}, so a prefix with a colloquy mark still gets its
                    // closing \cxds.
                    OutputKeyParam(szRTFCW_s, 3);
                    i += 2;
                } else if (rest.substr(0, 3) == "{P}") {
                    keyword(szRTFCW_par);
                    i += 2;
                } else if (rest.size() >= 4 && rest[1] == 'I' && rest[2] != '}' && rest[3] != ' ') {
                    // {I name}: an include, the name up to the closing brace (or the end).
                    flush();
                    OutputKeyParam(szRTFCW_cxinc, 0);
                    const std::size_t close = rest.find('}', 3);
                    const std::size_t end = close == rest.npos ? rest.size() : close;
                    OutputEscaped(CString(rest.substr(3, end - 3)));
                    // Stops on the closing brace, which the loop then steps over; without one, it
                    // stops on the last character and the loop ends.
                    i += close == rest.npos ? rest.size() - 1 : close;
                } else {
                    // A brace that starts no known mark is text, and its "}" is escaped by the
                    // case above, so the group structure is not disturbed.
                    run += "\\{";
                }
                break;
            default: run += c; break;
        }
    }
    flush();
    // Comes after flush, so the last text is still inside the group, and before \cxds, which
    // belongs outside it.
    if (flags.GetAttachLetters()) OutputKeyword(szRTFGROUPEND);
    if (flags.GetPrefix() && !wroteQA) OutputKeyword(szRTFCW_cxds);
}

void CRtfDictExport::WriteFlags() { WriteFlagsOf(GetFlags()); }

// At most five letters are set, so the array has room. Capitalize-next with attached numbers gives
// "N1"; with no flag set, no group is written.
void CRtfDictExport::WriteFlagsOf(CTranFlags flags) {
    char letters[6];
    int n = 0;
    if (flags.GetDoubleLast()) letters[n++] = 'L';
    if (flags.GetOrEnding()) letters[n++] = 'O';
    if (flags.GetCapitalizeNext()) letters[n++] = 'N';
    if (flags.GetAttachLetters()) letters[n++] = 'A';
    if (flags.GetAttachNumbers()) letters[n++] = '1';
    if (n == 0) return;
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxorvodictflags, kIgnorable);
    // The length is passed because letters has no terminating zero.
    OutputText(CString(letters, n));
    OutputKeyword(szRTFGROUPEND);
}

CRtfDictExport::DateFields CRtfDictExport::FieldsOf(const CTime32& date) {
    const struct tm* tm = date.GetLocalTm();
    DateFields f;
    // tm counts years from 1900 and months from 0. When there is no local time for the date, the
    // fields keep their initial values.
    if (tm) {
        f.year = static_cast<short>(tm->tm_year + 1900);
        f.month = static_cast<unsigned char>(tm->tm_mon + 1);
        f.day = static_cast<unsigned char>(tm->tm_mday);
    }
    return f;
}

void CRtfDictExport::WriteDate() {
    // As Date writes it, with one local-time conversion for each date of the dictionary.
    const CTime32 date = GetDate();
    if (m_daysByTime.size() != kDateSlots) m_daysByTime.assign(kDateSlots, DayByTime());
    const LONG t = date.GetTime();
    // The day number just picks the slot. It is unsigned, so the remainder is a valid index for
    // times before 1970 as well.
    const auto day = static_cast<unsigned long>(static_cast<long long>(t) / 86400 + (1LL << 40));
    DayByTime& slot = m_daysByTime[day % kDateSlots];
    // The exact time is compared, not the day: days counted in 86400 seconds need not begin at
    // local midnight, so two times of one such day can have different local dates.
    if (!slot.used || slot.time != t) {
        slot.fields = FieldsOf(date);
        slot.time = t;
        slot.used = true;
    }
    WriteDateGroup(slot.fields);
}

void CRtfDictExport::WritePackedDate(WORD packed) {
    // The date GetDate gives for the packed day, worked out once for each packed day.
    if (m_daysByPacked.size() != kDateSlots) m_daysByPacked.assign(kDateSlots, DayByPacked());
    // Year (7 bits) above month and day: the days of any 32 years fall in slots of their own.
    const std::size_t index = ((static_cast<std::size_t>(packed & 0x7F) << 9) | (packed >> 7)) % kDateSlots;
    DayByPacked& slot = m_daysByPacked[index];
    if (!slot.used || slot.packed != packed) {
        CTime32 date;
        // A packed value that cannot be unpacked is written as the dictionary's first day, and
        // that result is kept in the slot like any other.
        if (!DictUnpackDate(packed, date)) date = DictFirstDay();
        slot.fields = FieldsOf(date);
        slot.packed = packed;
        slot.used = true;
    }
    WriteDateGroup(slot.fields);
}

// Puts the whole date group together in a local buffer and writes it in one go. If that is not
// possible, nothing has been written yet, and the group is written word by word instead.
void CRtfDictExport::WriteDateGroup(const DateFields& fields) {
    if (m_strDateOpen.empty())
        m_strDateOpen.append(szRTFGROUPBEGIN).append(szRTFCS_OPTDEST).append(szRTFCW_cxorvodictentrydate);
    // The group's words put together in place: the opening words, three numbered words, "}".
    char words[kDateWordsMax + 48];
    std::size_t n = m_strDateOpen.size();
    // Leaves the 48 spare bytes for the three words, their numbers and the brace.
    if (n <= kDateWordsMax) {
        std::memcpy(words, m_strDateOpen.data(), n);
        auto put = [&](std::string_view word, int value) {
            std::memcpy(words + n, word.data(), word.size());
            n += word.size();
            // The limit keeps the last byte of the buffer free for "}". Numbers are written
            // without padding: 5 March 2024 gives 2024, 3 and 5.
            n = static_cast<std::size_t>(std::to_chars(words + n, words + sizeof words - 1, value).ptr - words);
        };
        put(szRTFCW_yr, fields.year);
        put(szRTFCW_mo, fields.month);
        put(szRTFCW_da, fields.day);
        words[n++] = '}';
        if (n <= kDateWordsMax && WriteWithinLine(std::string_view(words, n))) return;
    }
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxorvodictentrydate, kIgnorable);
    OutputKeyParam(szRTFCW_yr, fields.year, 0);
    OutputKeyParam(szRTFCW_mo, fields.month, 0);
    OutputKeyParam(szRTFCW_da, fields.day, 0);
    OutputKeyword(szRTFGROUPEND);
}

// Runs body with the output going to file. The caller keeps ownership of file, which needs to live
// only until this returns.
template <class Body>
void CRtfDictExport::WriteTo(CFile& file, Body body) {
    // The entries' packed days are unpacked with the zone read once for the whole file.
    const CDictDateRun dates;
    // The zone may differ from the last export's.
    m_daysByTime.assign(kDateSlots, DayByTime());
    m_daysByPacked.assign(kDateSlots, DayByPacked());
    // The layout may differ from the last export's.
    m_strokeForms.assign(kStrokeSlots, StrokeForm());
    CFile* previous = m_pOutputFile;
    m_pOutputFile = &file;
    m_bNoDelimiter = TRUE;
    m_nOutputColumn = 1;
    try {
        BeginBuffered();
        body();
        // Must come before the output pointer is put back.
        EndBuffered();
    } catch (...) {
        // After a failure, the buffered output is discarded and the former output restored, so no
        // pointer to the caller's file remains; the exception then goes on to the caller.
        DropBuffered();
        m_pOutputFile = previous;
        throw;
    }
    m_pOutputFile = previous;
}

int CRtfDictExport::WriteWholeFile(const CString& strPath) {
    CAtomicFile file;
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite)) return m_nResult = resultCannotOpen;
    WriteTo(file, [this] { File(); });
    // Reached only when WriteTo has returned normally; an exception from it goes past this line.
    file.Commit();
    return m_nResult = resultWritten;
}

// Puts the new entries inside the existing RTF group, just before its closing brace. The present
// file is read and checked first and the entries are made in memory, so the target is opened for
// writing only when the whole new content is ready.
int CRtfDictExport::AppendToFile(const CString& strPath) {
    CFileStatus status;
    // With no file there yet, a complete one with its header is written.
    if (!CFile::GetStatus(strPath, status)) return WriteWholeFile(strPath);
    std::vector<BYTE> data;
    if ((status.m_attribute & CFile::directory) || !AfxReadWholeFile(strPath, data)) return m_nResult = resultCannotOpen;
    std::size_t end = data.size();
    while (end > 0 && IsWhite(data[end - 1])) --end;
    // end is now one past the last character that is not white space. An empty or blank file gives
    // 0 and is refused too, which also keeps end - 1 valid below.
    if (end == 0 || data[end - 1] != '}') {
        CString message;
        message.Format("%s does not end with the closing brace of an RTF dictionary, so nothing was added to it.",
                       strPath.GetString());
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        return m_nResult = resultNotRtf;
    }
    CMemFile entries;
    // Document and not File, because the entries go into a file that has its header already.
    WriteTo(entries, [this] { Document(); });
    // For 100 bytes ending in "}" and a line break of two, end is 98: bytes 0 to 96 come first,
    // then the entries, then the brace at 97 and the line break.
    std::vector<BYTE> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(end - 1));
    out.insert(out.end(), entries.Data().begin(), entries.Data().end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(end - 1), data.end());
    CAtomicFile file;
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite)) return m_nResult = resultCannotOpen;
    file.Write(out.data(), static_cast<UINT>(out.size()));
    file.Commit();
    return m_nResult = resultWritten;
}
