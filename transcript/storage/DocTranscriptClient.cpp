// The word-processor RTF reader.
#include "model/RecordIO.h"
#include "storage/DocTranscriptClient.h"

#include "model/TranscriptDoc.h"
#include "rtf/RtfControlWords.h"
#include "rtf/RtfScanner.h"
#include "settings/TessalyData.h"

#include "afx/ui_service.h"

#include <algorithm>
#include <cstring>

namespace
{
// Each number repeats the code in the destination rows of kRows, and the parser's current one is
// kept in the state's m_nDest. Several words may share a code: "\cxa", "\cxc" and "\cxconf" all
// have 9, so their text goes into the body. A code changed here must be changed in the table too.
constexpr int kDestBody = 9;
constexpr int kDestColorTable = 2;
constexpr int kDestFontTable = 5;
constexpr int kDestFooter = 6;
constexpr int kDestHeader = 7;
constexpr int kDestStyleSheet = 12;
constexpr int kDestPunct = 18;
constexpr int kDestSteno = 19;
constexpr int kDestTime = 21;
constexpr int kHintRefresh = 1012;
// Shared code of property words that OutputProperty has no case for; they reach its default branch
// and leave the state's formats alone.
constexpr int kNothing = 68;

// Special characters.
enum
{
    // Numbering starts at 1, so no row carries code 0. OutputSpecialChar maps each of these to one
    // plain transcript character.
    SC_EMDASH = 1, SC_EMSPACE, SC_ENDASH, SC_ENSPACE, SC_LDBLQUOTE, SC_LQUOTE, SC_NBHYPHEN, SC_HARDSPACE,
    SC_RDBLQUOTE, SC_RQUOTE, SC_TAB
};
// Special controls.
enum
{
    // OutputSpecialControl acts on CT_PAR, CT_PARD, CT_PLAIN, CT_PAGE, CT_SECT and CT_SECTD. The
    // others, CT_NONE included, are recognised so that they are not unknown words, and then fall
    // to its default branch.
    CT_ANSI = 1, CT_LINE, CT_PAGE, CT_PAGEBB, CT_PAR, CT_PARD, CT_PLAIN, CT_RTF, CT_SECT, CT_SECTD, CT_NONE
};

// One row per control word: the word, the RTF default of its number (1440 for "\margb", 1 for
// "\b"), its kind, and a code. The kind decides which Output method interprets the code, so the
// same code under two kinds means two things: 13 is a destination for "\author" and the first-line
// indent for "\fi". Property codes are the bare case labels of OutputProperty, and the two must be
// changed together.
const RTFTransTblName kRows[] = {
    // special characters
    {"\\emdash", 0, RTFKIND_SPECIALCHAR, SC_EMDASH},
    {"\\emspace", 0, RTFKIND_SPECIALCHAR, SC_EMSPACE},
    {"\\endash", 0, RTFKIND_SPECIALCHAR, SC_ENDASH},
    {"\\enspace", 0, RTFKIND_SPECIALCHAR, SC_ENSPACE},
    {"\\ldblquote", 0, RTFKIND_SPECIALCHAR, SC_LDBLQUOTE},
    {"\\lquote", 0, RTFKIND_SPECIALCHAR, SC_LQUOTE},
    {"\\_", 0, RTFKIND_SPECIALCHAR, SC_NBHYPHEN},
    {"\\~", 0, RTFKIND_SPECIALCHAR, SC_HARDSPACE},
    {"\\rdblquote", 0, RTFKIND_SPECIALCHAR, SC_RDBLQUOTE},
    {"\\rquote", 0, RTFKIND_SPECIALCHAR, SC_RQUOTE},
    {"\\tab", 0, RTFKIND_SPECIALCHAR, SC_TAB},
    // special controls
    {"\\ansi", 0, RTFKIND_SPECIALCONTROL, CT_ANSI},
    {"\\line", 0, RTFKIND_SPECIALCONTROL, CT_LINE},
    {"\\page", 0, RTFKIND_SPECIALCONTROL, CT_PAGE},
    {"\\pagebb", 0, RTFKIND_SPECIALCONTROL, CT_PAGEBB},
    {"\\par", 0, RTFKIND_SPECIALCONTROL, CT_PAR},
    {"\\pard", 0, RTFKIND_SPECIALCONTROL, CT_PARD},
    {"\\plain", 0, RTFKIND_SPECIALCONTROL, CT_PLAIN},
    {"\\rtf", 0, RTFKIND_SPECIALCONTROL, CT_RTF},
    {"\\sect", 0, RTFKIND_SPECIALCONTROL, CT_SECT},
    {"\\sectd", 0, RTFKIND_SPECIALCONTROL, CT_SECTD},
    {"\\bullet", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cell", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\row", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxdstroke", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxdstrokes", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxexnum", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxfirstln", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxpn", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxpntable", 0, RTFKIND_SPECIALCONTROL, CT_NONE},
    {"\\cxfc", 0, RTFKIND_SPECIALCONTROL, 14},
    {"\\cxff", 0, RTFKIND_SPECIALCONTROL, 15},
    {"\\cxffadjb", 0, RTFKIND_SPECIALCONTROL, 16},
    {"\\cxffadjl", 0, RTFKIND_SPECIALCONTROL, 17},
    {"\\cxffadjr", 0, RTFKIND_SPECIALCONTROL, 18},
    {"\\cxffadjt", 0, RTFKIND_SPECIALCONTROL, 19},
    {"\\cxfl", 0, RTFKIND_SPECIALCONTROL, 20},
    {"\\cxstit", 0, RTFKIND_SPECIALCONTROL, 21},
    // destinations
    {"\\colortbl", 0, RTFKIND_DESTINATION, 2},
    {"\\creatim", 0, RTFKIND_DESTINATION, 4},
    {"\\fonttbl", 0, RTFKIND_DESTINATION, 5},
    {"\\footer", 0, RTFKIND_DESTINATION, 6},
    {"\\header", 0, RTFKIND_DESTINATION, 7},
    {"\\info", 0, RTFKIND_DESTINATION, 8},
    {"\\cxa", 0, RTFKIND_DESTINATION, 9},
    {"\\cxc", 0, RTFKIND_DESTINATION, 9},
    {"\\cxconf", 0, RTFKIND_DESTINATION, 9},
    {"\\printim", 0, RTFKIND_DESTINATION, 10},
    {"\\revtim", 0, RTFKIND_DESTINATION, 11},
    {"\\stylesheet", 0, RTFKIND_DESTINATION, 12},
    {"\\author", 0, RTFKIND_DESTINATION, 13},
    {"\\buptim", 0, RTFKIND_DESTINATION, 13},
    {"\\comment", 0, RTFKIND_DESTINATION, 13},
    {"\\cxfrom", 0, RTFKIND_DESTINATION, 13},
    {"\\cxindex", 0, RTFKIND_DESTINATION, 13},
    {"\\cxnotes", 0, RTFKIND_DESTINATION, 13},
    {"\\cxtname", 0, RTFKIND_DESTINATION, 13},
    {"\\cxwit", 0, RTFKIND_DESTINATION, 13},
    {"\\doccomm", 0, RTFKIND_DESTINATION, 13},
    {"\\field", 0, RTFKIND_DESTINATION, 13},
    {"\\filetbl", 0, RTFKIND_DESTINATION, 13},
    {"\\fldinst", 0, RTFKIND_DESTINATION, 13},
    {"\\fldrslt", 0, RTFKIND_DESTINATION, 13},
    {"\\keywords", 0, RTFKIND_DESTINATION, 13},
    {"\\object", 0, RTFKIND_DESTINATION, 13},
    {"\\operator", 0, RTFKIND_DESTINATION, 13},
    {"\\pict", 0, RTFKIND_DESTINATION, 13},
    {"\\subject", 0, RTFKIND_DESTINATION, 13},
    {"\\cxcomment", 0, RTFKIND_DESTINATION, 15},
    {"\\cxgbltable", 0, RTFKIND_DESTINATION, 17},
    {"\\cxp", 0, RTFKIND_DESTINATION, 18},
    {"\\cxs", 0, RTFKIND_DESTINATION, 19},
    {"\\cxsystem", 0, RTFKIND_DESTINATION, 20},
    {"\\cxt", 0, RTFKIND_DESTINATION, 21},
    {"\\cxto", 0, RTFKIND_DESTINATION, 22},
    {"\\cxtranopt", 0, RTFKIND_DESTINATION, 23},
    {"\\cxorvodictflags", 0, RTFKIND_DESTINATION, 24},
    {"\\cxorvotrantim", 0, RTFKIND_DESTINATION, 25},
    {"\\cxorvodictentrydate", 0, RTFKIND_DESTINATION, 26},
    {"\\edmins", 0, RTFKIND_DESTINATION, 68},
    // properties
    {"\\b", 1, RTFKIND_PROPERTY, 1},
    {"\\blue", 0, RTFKIND_PROPERTY, 2},
    {"\\green", 0, RTFKIND_PROPERTY, 22},
    {"\\red", 0, RTFKIND_PROPERTY, 46},
    {"\\cf", 0, RTFKIND_PROPERTY, 3},
    {"\\cs", 0, RTFKIND_PROPERTY, 4},
    {"\\da", 0, RTFKIND_PROPERTY, 5},
    {"\\dy", 0, RTFKIND_PROPERTY, 8},
    {"\\ds", 0, RTFKIND_PROPERTY, 7},
    {"\\expndtw", 0, RTFKIND_PROPERTY, 9},
    {"\\fbidi", 0, RTFKIND_PROPERTY, 10},
    {"\\fnil", 0, RTFKIND_PROPERTY, 15},
    {"\\ftech", 0, RTFKIND_PROPERTY, 21},
    {"\\fdecor", 0, RTFKIND_PROPERTY, 11},
    {"\\f", 0, RTFKIND_PROPERTY, 12},
    {"\\fi", 0, RTFKIND_PROPERTY, 13},
    {"\\fmodern", 0, RTFKIND_PROPERTY, 14},
    {"\\fprq", 0, RTFKIND_PROPERTY, 16},
    {"\\froman", 0, RTFKIND_PROPERTY, 17},
    {"\\fs", 0, RTFKIND_PROPERTY, 18},
    {"\\fscript", 0, RTFKIND_PROPERTY, 19},
    {"\\fswiss", 0, RTFKIND_PROPERTY, 20},
    {"\\i", 1, RTFKIND_PROPERTY, 24},
    {"\\li", 0, RTFKIND_PROPERTY, 25},
    {"\\margb", 1440, RTFKIND_PROPERTY, 27},
    {"\\margl", 1800, RTFKIND_PROPERTY, 29},
    {"\\margr", 1800, RTFKIND_PROPERTY, 31},
    {"\\margt", 1440, RTFKIND_PROPERTY, 33},
    {"\\margbsxn", 1440, RTFKIND_PROPERTY, 28},
    {"\\marglsxn", 1800, RTFKIND_PROPERTY, 30},
    {"\\margrsxn", 1800, RTFKIND_PROPERTY, 32},
    {"\\margtsxn", 1440, RTFKIND_PROPERTY, 34},
    {"\\mo", 0, RTFKIND_PROPERTY, 36},
    {"\\pgnx", 720, RTFKIND_PROPERTY, 40},
    {"\\pgny", 720, RTFKIND_PROPERTY, 41},
    {"\\qc", 0, RTFKIND_PROPERTY, 42},
    {"\\ql", 0, RTFKIND_PROPERTY, 44},
    {"\\ri", 0, RTFKIND_PROPERTY, 47},
    {"\\sbasedon", 222, RTFKIND_PROPERTY, 48},
    {"\\tagused", 0, RTFKIND_PROPERTY, 50},
    {"\\tx", 0, RTFKIND_PROPERTY, 59},
    {"\\tqc", 0, RTFKIND_PROPERTY, 57},
    {"\\ul", 1, RTFKIND_PROPERTY, 60},
    {"\\ulw", 1, RTFKIND_PROPERTY, 64},
    {"\\uld", 1, RTFKIND_PROPERTY, 61},
    {"\\uldb", 1, RTFKIND_PROPERTY, 62},
    {"\\ulnone", 0, RTFKIND_PROPERTY, 63},
    {"\\yr", 0, RTFKIND_PROPERTY, 65},
    {"\\s", 0, RTFKIND_PROPERTY, 66},
    {"\\sl", 480, RTFKIND_PROPERTY, 67},
    {"\\strike", 1, RTFKIND_PROPERTY, 69},
    {"\\cxdouble", 0, RTFKIND_PROPERTY, 74},
    {"\\cxsingle", 0, RTFKIND_PROPERTY, 86},
    {"\\cxlinenum", 0, RTFKIND_PROPERTY, 79},
    {"\\cxlinex", 0, RTFKIND_PROPERTY, 80},
    {"\\cxnoflines", 0, RTFKIND_PROPERTY, 81},
    {"\\cxpagenum", 0, RTFKIND_PROPERTY, 83},
    {"\\cxsnum", 0, RTFKIND_PROPERTY, 87},
    {"\\cxsr", 0, RTFKIND_PROPERTY, 88},
    {"\\cxtimex", 0, RTFKIND_PROPERTY, 89},
    {"\\gutter", 0, RTFKIND_PROPERTY, 94},
    {"\\guttersxn", 0, RTFKIND_PROPERTY, 95},
    // properties that are read and change nothing
    {"\\deftab", 720, RTFKIND_PROPERTY, 6},
    {"\\hr", 0, RTFKIND_PROPERTY, 23},
    {"\\linestart", 0, RTFKIND_PROPERTY, 26},
    {"\\min", 0, RTFKIND_PROPERTY, 35},
    {"\\nofpages", 0, RTFKIND_PROPERTY, 37},
    {"\\qj", 0, RTFKIND_PROPERTY, 43},
    {"\\qr", 0, RTFKIND_PROPERTY, 45},
    {"\\sec", 0, RTFKIND_PROPERTY, 49},
    {"\\template", 0, RTFKIND_PROPERTY, 51},
    {"\\tldot", 0, RTFKIND_PROPERTY, 52},
    {"\\tleq", 0, RTFKIND_PROPERTY, 53},
    {"\\tlhyph", 0, RTFKIND_PROPERTY, 54},
    {"\\tlth", 0, RTFKIND_PROPERTY, 55},
    {"\\tlul", 0, RTFKIND_PROPERTY, 56},
    {"\\tqdec", 0, RTFKIND_PROPERTY, 58},
    {"\\asterpar", 0, RTFKIND_PROPERTY, 70},
    {"\\cxcase", 0, RTFKIND_PROPERTY, 71},
    {"\\cxdict", 0, RTFKIND_PROPERTY, 72},
    {"\\cxds", 0, RTFKIND_PROPERTY, 73},
    {"\\cxfing", 0, RTFKIND_PROPERTY, 75},
    {"\\cxfixedtran", 0, RTFKIND_PROPERTY, 76},
    {"\\cxframes", 0, RTFKIND_PROPERTY, 77},
    {"\\cxinc", 0, RTFKIND_PROPERTY, 78},
    {"\\cxnofstrokes", 0, RTFKIND_PROPERTY, 82},
    {"\\cxpartword", 0, RTFKIND_PROPERTY, 84},
    {"\\cxrev", 0, RTFKIND_PROPERTY, 85},
    {"\\cxtranscript", 0, RTFKIND_PROPERTY, 90},
    {"\\cxun", 0, RTFKIND_PROPERTY, 91},
    {"\\cxunused", 0, RTFKIND_PROPERTY, 92},
    {"\\dragr", 0, RTFKIND_PROPERTY, 93},
    {"\\numbar", 0, RTFKIND_PROPERTY, 96},
    {"\\resanand", 0, RTFKIND_PROPERTY, 97},
    {"\\stitchlower", 0, RTFKIND_PROPERTY, 98},
    {"\\tqr", 0, RTFKIND_PROPERTY, 99},
    {"\\cxorvolcenter", 1, RTFKIND_PROPERTY, 100},
    {"\\cxicol", 0, RTFKIND_PROPERTY, kNothing},
    {"\\cxinclink", 0, RTFKIND_PROPERTY, kNothing},
    {"\\cxinum", 0, RTFKIND_PROPERTY, kNothing},
    {"\\intbl", 0, RTFKIND_PROPERTY, kNothing},
    {"\\lineppage", 0, RTFKIND_PROPERTY, kNothing},
    {"\\mac", 0, RTFKIND_PROPERTY, kNothing},
    {"\\noextrasprl", 0, RTFKIND_PROPERTY, kNothing},
    {"\\paperh", 15840, RTFKIND_PROPERTY, kNothing},
    {"\\paperw", 12240, RTFKIND_PROPERTY, kNothing},
    {"\\pc", 0, RTFKIND_PROPERTY, kNothing},
    {"\\pca", 0, RTFKIND_PROPERTY, kNothing},
    {"\\pgncont", 0, RTFKIND_PROPERTY, kNothing},
    {"\\pgnrestart", 1, RTFKIND_PROPERTY, kNothing},
    {"\\pgnstarts", 0, RTFKIND_PROPERTY, kNothing},
    {"\\sbkcol", 0, RTFKIND_PROPERTY, kNothing},
    {"\\sbkeven", 0, RTFKIND_PROPERTY, kNothing},
    {"\\sbknone", 0, RTFKIND_PROPERTY, kNothing},
    {"\\sbkodd", 0, RTFKIND_PROPERTY, kNothing},
    {"\\sbkpage", 0, RTFKIND_PROPERTY, kNothing},
    {"\\snext", 0, RTFKIND_PROPERTY, kNothing},
    {"\\trowd", 0, RTFKIND_PROPERTY, kNothing},
    {"\\trql", 0, RTFKIND_PROPERTY, kNothing},
    {"\\v", 0, RTFKIND_PROPERTY, kNothing},
    {"\\xe", 0, RTFKIND_PROPERTY, kNothing},
};

// Built on the first call and then shared by every reader. GetTransTbl hands out a raw pointer
// into this vector, so it must not grow or shrink afterwards.
std::vector<RTFTransTblEntry>& Table()
{
    static std::vector<RTFTransTblEntry> table = RtfBuildTransTbl(kRows, static_cast<int>(std::size(kRows)));
    return table;
}

// RTF ends font and style names with a semicolon that is not part of the name: "Courier New;"
// gives "Courier New". One semicolon at most is removed, and the empty check keeps the index from
// becoming -1.
CString WithoutTrailingSemicolon(const char* pszText)
{
    CString s(pszText);
    if (!s.IsEmpty() && s[s.GetLength() - 1] == ';')
        s = s.Left(s.GetLength() - 1);
    return s;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// States

CDocTranscriptClientState::~CDocTranscriptClientState() = default;

// Takes the getter and setter of one field, so that all page words share the same bounds check and
// the same handling of the resolved id. Lines per page has the narrower range of 1 to
// kTessMaxPrintLines, recognised by comparing the setter pointer.
void CDocTranscriptClientState::SetPageValue(int (CTessPageProp::*get)() const, void (CTessPageProp::*set)(int),
                                             int n)
{
    // A page value out of bounds is ignored.
    if (n < -kTessMaxExtent || n > kTessMaxExtent ||
        (set == &CTessPageProp::SetLinesPerPage && (n < 1 || n > kTessMaxPrintLines)))
        return;
    // An equal value leaves the resolved id in place, so repeated words in the file do not lead to
    // another AddPageProp.
    if ((m_PageProp.*get)() == n)
        return;
    (m_PageProp.*set)(n);
    // -1 marks the id as unresolved. GetPagePropID then registers the changed properties when the
    // id is next needed, so a run of margin words costs one registration.
    m_nPagePropID = -1;
}

// The paragraph counterpart of SetPageValue, without a range check: the number from the file is
// stored as it comes.
void CDocTranscriptClientState::SetParaValue(int (CTessParaProp::*get)() const, void (CTessParaProp::*set)(int),
                                             int n)
{
    if ((m_ParaProp.*get)() == n)
        return;
    (m_ParaProp.*set)(n);
    m_nParaPropID = -1;
    // Direct formatting takes the paragraph out of its named style. If the name stayed,
    // GetParaPropID would find that style by name and write this change into it, altering the
    // other paragraphs that use it.
    m_ParaProp.SetName("");
}

namespace {
// Changes one field of the font in force; a change forgets the font id resolved for it.
template <class T>
void ChangeFont(CTessFont& font, BYTE& byFontID, T (CTessFont::*get)() const, void (CTessFont::*set)(T), T value)
{
    // Leaving early on an equal value keeps the font id that is already resolved.
    if ((font.*get)() == value)
        return;
    (font.*set)(value);
    // 255 is the mark for "not resolved", which GetFontID tests for.
    byFontID = 255;
}
}  // namespace

void CDocTranscriptClientState::SetFontHeight(long n)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetHeight, &CTessFont::SetHeight, n);
}

void CDocTranscriptClientState::SetFontWeight(long n)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetWeight, &CTessFont::SetWeight, n);
}

void CDocTranscriptClientState::SetFontItalic(BYTE n)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetItalic, &CTessFont::SetItalic, n);
}

void CDocTranscriptClientState::SetFontStrikeOut(BYTE n)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetStrikeOut, &CTessFont::SetStrikeOut, n);
}

void CDocTranscriptClientState::SetFontUnderline(unsigned char n)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetUnderlineStyle, &CTessFont::SetUnderlineStyle, n);
}

void CDocTranscriptClientState::SetFontColor(COLORREF c)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetTextColor, &CTessFont::SetTextColor, c);
}

void CDocTranscriptClientState::SetFontSpacing(long n)
{
    ChangeFont(m_Font, m_byFontID, &CTessFont::GetSpacing, &CTessFont::SetSpacing, n);
}

// The three parts are compared one by one, and any difference makes the font id unresolved. The
// caller masks family and pitch beforehand, so the casts to BYTE lose nothing.
void CDocTranscriptClientState::SetFontFace(int nFamily, int nPitch, const CString& strFace)
{
    if (m_Font.GetFamily() != nFamily)
    {
        m_Font.SetFamily(static_cast<BYTE>(nFamily));
        m_byFontID = 255;
    }
    if (m_Font.GetFaceName() != strFace)
    {
        m_Font.SetFaceName(strFace);
        m_byFontID = 255;
    }
    if (m_Font.GetPitch() != nPitch)
    {
        m_Font.SetPitch(static_cast<BYTE>(nPitch));
        m_byFontID = 255;
    }
}

// Registers the font only when text or a style needs its id. "\b\i\fs24" in a row therefore leads
// to one AddFont with the finished font, not to three with half-finished ones.
unsigned char CDocTranscriptClientState::GetFontID()
{
    if (m_byFontID == 255)
        m_byFontID = m_pDoc->AddFont(m_Font);
    return m_byFontID;
}

int CDocTranscriptClientState::GetPagePropID()
{
    if (m_nPagePropID == -1)
        m_nPagePropID = m_pDoc->AddPageProp(m_PageProp);
    return m_nPagePropID;
}

// Resolves the paragraph format in force to a style id, trying in turn the id already known, a
// style of the same name, an unnamed style with the same format, and a new style. Reading the id
// can therefore change the document's style table.
short CDocTranscriptClientState::GetParaPropID()
{
    if (m_nParaPropID != -1)
        return m_nParaPropID;
    const CString strName = m_ParaProp.GetName();
    if (!strName.IsEmpty())
    {
        const short nFound = m_pStyles->Find(strName);
        if (nFound >= 0)
        {
            // A style found by name takes over the current format. This is how a style sheet entry
            // redefines a style the document already has.
            m_pStyles->Set(nFound, m_ParaProp);
            m_nParaPropID = nFound;
            return m_nParaPropID;
        }
    }
    // Reached by formats without a name, as SetParaValue leaves them, and by names not in the
    // table yet. Reusing an equal unnamed style keeps the table from gaining a style for each
    // formatted paragraph.
    const short nSame = m_pStyles->FindUnnamed(m_ParaProp);
    if (nSame >= 0)
    {
        m_nParaPropID = nSame;
        // The state takes the name of the style it now shares, so that name and id describe the
        // same style until the next change clears both.
        m_ParaProp.SetName(m_pDoc->GetParaProp(nSame).GetName());
        return m_nParaPropID;
    }
    m_ParaProp.SetName(m_pStyles->NextUnnamedName());
    // A full style table leaves further formats in the first style.
    const short nAdded = m_pStyles->Add(m_ParaProp);
    // A negative result from Add means nothing was added; the paragraph then gets id 0, so callers
    // have a usable style id in any case.
    m_nParaPropID = nAdded >= 0 ? nAdded : 0;
    return m_nParaPropID;
}

// ---------------------------------------------------------------------------------------------
// The reader

CDocTranscriptClient::CDocTranscriptClient(CTranscriptDoc* pDoc)
    : m_pDoc(pDoc), m_Styles(pDoc), m_CurTime(1998, 1, 1, 0, 0, 0, -1)
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    // Read once for the whole import; StenoText passes it along with each piece of steno text.
    m_nStenoLayout = data.GetStenoKeyboardLayout();
}

CDocTranscriptClient::~CDocTranscriptClient()
{
    // Text since the last refresh may be 80 characters or fewer and so not be shown yet. This last
    // update covers it and uses m_pDoc, so the document must outlive the reader.
    m_pDoc->UpdateAllViews(nullptr, kHintRefresh, &m_InsertPos);
    m_nCharsSinceRefresh = 0;
    // Frees the states of groups that were still open when reading stopped. After a complete file
    // PopState has already emptied the chain and the loop does nothing.
    while (m_pState)
    {
        CDocTranscriptClientState* pPrev = m_pState->m_pPrev;
        delete m_pState;
        m_pState = pPrev;
    }
}

RTFTransTblEntry* CDocTranscriptClient::GetTransTbl()
{
    return Table().data();
}

int CDocTranscriptClient::GetTransTblEntries()
{
    return static_cast<int>(Table().size());
}

CString CDocTranscriptClient::GetErrorText(long nCode)
{
    return CRtfParserClient::GetErrorText(nCode);
}

// Before the first group opens there is no state, and the destination counts as the body.
int CDocTranscriptClient::GetDest()
{
    return m_pState ? m_pState->m_nDest : kDestBody;
}

// Sets the innermost state only. Its group was given a copy of the outer state, so the former
// destination is back in force when the group closes.
void CDocTranscriptClient::SetDest(int nCode)
{
    if (m_pState)
        m_pState->m_nDest = nCode;
}

void CDocTranscriptClient::SetMessageText()
{
    AfxGetUI()->SetStatusText(m_strStatus);
}

// The counter restarts here, so the limit in OutputText measures characters since the last update,
// whichever method made it.
void CDocTranscriptClient::Refresh()
{
    m_pDoc->UpdateAllViews(nullptr, kHintRefresh, &m_InsertPos);
    m_nCharsSinceRefresh = 0;
}

void CDocTranscriptClient::ShowPage()
{
    // Pages are counted from 0 inside the document and from 1 on the status line.
    m_strStatus.Format("Page:%d", m_InsertPos.Page() + 1);
    SetMessageText();
}

// Looks ahead in the scanner's queue without taking a token out. A missing scanner or token reads
// as the end of the input, so callers can compare the result without testing for null.
int CDocTranscriptClient::QueuedType(int i) const
{
    if (!m_pScanner)
        return RTFTOKEN_END;
    CRtfToken* pToken = m_pScanner->GetToken(i);
    return pToken ? pToken->GetType() : RTFTOKEN_END;
}

// The pending flag tells a "\sectd" that its page break has already been made. Anything that comes
// between the break and "\sectd" must clear it, or a later section would start without its own
// break.
void CDocTranscriptClient::ClearSectionPending()
{
    if (m_pState)
        m_pState->m_bSectionBreakPending = FALSE;
}

// The first call builds the outermost state from the document's settings. Later calls copy the
// innermost state, so an inner group inherits all formats, ids and the destination.
long CDocTranscriptClient::PushState()
{
    if (!m_pState)
    {
        auto* pState = new CDocTranscriptClientState;
        pState->m_pDoc = m_pDoc;
        pState->m_pStyles = &m_Styles;
        if (!m_pDoc->IsUsingCharPerInch())
            pState->m_Font.SetSpacing(0);
        CTessPageProp& page = pState->m_PageProp;
        // These defaults are members because "\margt", "\margb", "\margl", "\margr" and "\gutter"
        // change them, and DoSectd puts them back at the start of each section.
        page.SetTextTop(m_nDefaultTop);
        page.SetTextBottom(m_nDefaultBottom);
        page.SetPageLeftMargin(m_nDefaultLeft);
        page.SetPageRightMargin(m_nDefaultRight);
        page.SetPageGutter(m_nDefaultGutter);
        page.SetHeaderTop(m_pDoc->GetReducedHeaderTop());
        page.SetPageNumberYPos(m_pDoc->GetReducedHeaderTop());
        page.SetHeaderBottom(m_pDoc->GetReducedHeaderBottom());
        CRect rc = page.GetBorderRect();
        // The border starts where the header ends; the other three sides keep their default
        // values.
        rc.top = m_pDoc->GetReducedHeaderBottom();
        page.SetBorderRect(rc);
        // Makes sure page style 0 exists and has the import's margins. "\ds" and "\sbasedon" fall
        // back to id 0 when a mapped id is out of range.
        if (m_pDoc->GetNumPageProps() > 0)
            m_pDoc->SetPageProp(0, page);
        else
            m_pDoc->AddPageProp(page);
        m_pState = pState;
        return 0;
    }
    // Groups nested deeper than any word processor writes share the innermost state.
    if (m_nDepth >= kMaxDepth)
    {
        // Counts the groups that got no state of their own, so that PopState can match their
        // closing braces before it removes a real state.
        ++m_nExtraDepth;
        return 0;
    }
    // The copy is what makes RTF groups work: a change inside the braces touches the copy, and
    // deleting it brings the outer values back.
    auto* pState = new CDocTranscriptClientState(*m_pState);
    pState->m_pPrev = m_pState;
    m_pState = pState;
    // The outermost state is not counted, so m_nDepth is the number of copies on top of it.
    ++m_nDepth;
    return 0;
}

// Returns 0 as long as a state remains, and 4 when the outermost group has closed and the text is
// complete.
long CDocTranscriptClient::PopState()
{
    if (!m_pState)
        return 0;
    // Groups beyond the depth limit are the innermost ones, so their braces close first and must
    // not remove a state.
    if (m_nExtraDepth > 0)
    {
        --m_nExtraDepth;
        return 0;
    }
    CDocTranscriptClientState* pPrev = m_pState->m_pPrev;
    delete m_pState;
    m_pState = pPrev;
    // The outermost state was pushed without being counted. For "{a{b}}" the depth goes 0, 1, 0,
    // and the last brace finds it at 0 already.
    if (m_nDepth > 0)
        --m_nDepth;
    if (m_pState)
        return 0;
    // m_pState is null by now, so this call works on the document and m_InsertPos alone.
    DropEmptyLastParagraph();
    return 4;
}

void CDocTranscriptClient::DropEmptyLastParagraph()
{
    // The last paragraph of a word-processor document ends with the document: when it is empty
    // and follows a paragraph mark, it stands for the transcript's final mark (the writer puts
    // it there) and goes, the mark staying at the end of the line before.
    const int nPage = m_pDoc->GetNumPages() - 1;
    // There must be a line before the last one on the same page, since that line has to carry the
    // paragraph mark.
    if (nPage < 0 || m_pDoc->GetPageNumLines(nPage) < 2)
        return;
    CDocPosition last(nPage, m_pDoc->GetPageNumLines(nPage) - 1, 0);
    CDocPosition prev(nPage, last.Line() - 1, 0);
    const int len = m_pDoc->GetLineTextLength(prev);
    // '<' is the paragraph mark in the transcript's text. The len == 0 test comes first because
    // the index len - 1 would otherwise be -1.
    if (m_pDoc->CopyLine(last).GetLength() != 0 || !m_pDoc->IsParagraph(last) || len == 0 ||
        m_pDoc->CopyLine(prev)[len - 1].GetChar() != '<')
        return;
    m_pDoc->DeleteLine(last);
    // An insertion position on the deleted line moves to the end of the line before, behind its
    // mark. If that line is "Yes.<", with a length of 5, the new column is 5.
    if (m_InsertPos.Page() == nPage && m_InsertPos.Line() >= last.Line())
        m_InsertPos = CDocPosition(nPage, prev.Line(), len);
}

// ---------------------------------------------------------------------------------------------
// Text

void CDocTranscriptClient::HeaderFooterText(const CTessString& text)
{
    // A header arrives in several pieces, one for each run of text or special character. The
    // pieces belong together as long as m_InsertPos has not moved since the header began, because
    // header text does not move the body position.
    if (m_pState->m_nDest == kDestHeader)
    {
        if (m_InsertPos == m_LastHeaderPos && m_nCurHeaderID != -1)
        {
            // The lines are changed in a separate group object and handed back with SetHeader.
            CTessStringGroup lines = m_pDoc->GetHeader(m_nCurHeaderID);
            if (lines.GetNumLines() == 0)
                return;
            CTessString last = lines.CopyLine(lines.GetNumLines() - 1);
            last.Append(text);
            // The last line is replaced by its longer form: after the deletion GetNumLines is one
            // smaller, so the insertion puts the new line at the same index.
            lines.DeleteLine(lines.GetNumLines() - 1);
            lines.InsertLine(lines.GetNumLines(), last);
            m_pDoc->SetHeader(m_nCurHeaderID, lines);
            return;
        }
        // The body position has moved on, or this is the first header: a new header is added and
        // assigned at the insertion position.
        CTessStringGroup lines;
        lines.InsertLine(0, text);
        m_nCurHeaderID = m_pDoc->AddHeader(lines);
        m_LastHeaderPos = m_InsertPos;
        m_pDoc->SetHeaderID(m_InsertPos, m_nCurHeaderID);
        return;
    }
    // Footer: the first one of the file only.
    if (m_InsertPos == m_LastFooterPos)
    {
        // This test must stand before the one for m_bFooterTaken. The flag is set with the first
        // piece, and the remaining pieces of that same footer still have to be added.
        CTessStringGroup lines = m_pDoc->GetFooter();
        if (lines.GetNumLines() == 0)
            return;
        CTessString last = lines.CopyLine(lines.GetNumLines() - 1);
        last.Append(text);
        lines.DeleteLine(lines.GetNumLines() - 1);
        lines.InsertLine(lines.GetNumLines(), last);
        m_pDoc->SetFooter(lines);
        return;
    }
    if (m_bFooterTaken)
        return;
    CTessStringGroup lines;
    lines.InsertLine(0, text);
    m_pDoc->SetFooter(lines);
    m_LastFooterPos = m_InsertPos;
    m_bFooterTaken = TRUE;
}

// Adds an empty line that the next piece of text fills: "A\par B" in a header becomes two lines. A
// mark before the first text does nothing, as no header or footer has been started at this
// position.
void CDocTranscriptClient::HeaderFooterPar()
{
    if (m_pState->m_nDest == kDestHeader)
    {
        if (m_nCurHeaderID == -1 || m_InsertPos != m_LastHeaderPos)
            return;
        CTessStringGroup lines = m_pDoc->GetHeader(m_nCurHeaderID);
        lines.InsertLine(lines.GetNumLines(), CTessString());
        m_pDoc->SetHeader(m_nCurHeaderID, lines);
        return;
    }
    if (m_InsertPos != m_LastFooterPos)
        return;
    CTessStringGroup lines = m_pDoc->GetFooter();
    lines.InsertLine(lines.GetNumLines(), CTessString());
    m_pDoc->SetFooter(lines);
}

// Sends a run of text where the current destination wants it: into the body, a table entry, the
// header or footer, the steno or the clock. Destinations without a case, such as "\author", have
// their text dropped.
long CDocTranscriptClient::OutputText(const char* pszText, bool bAppend)
{
    m_bParagraphLast = FALSE;
    if (!m_pState || !pszText)
        return 0;
    ClearSectionPending();
    CDocTranscriptClientState& st = *m_pState;
    switch (st.m_nDest)
    {
    case kDestBody:
    case kDestPunct:
    {
        // Handles a paragraph the reader has just begun whose line already starts with the tab
        // character '>': the position goes back one character before the text is inserted. Column
        // 0 is left out, since there is nothing on the line to step back over.
        if (st.m_bParagraphCreated && m_InsertPos.Col() > 0 && m_pDoc->LineGetFirstChar(m_InsertPos).GetChar() == '>')
        {
            m_pDoc->MovePosUpChars(m_InsertPos, 1, 1);
            st.m_bParagraphCreated = FALSE;
        }
        // The page is read before the text goes in, so the page style is set on the page where the
        // text starts.
        const int nPage = m_InsertPos.Page();
        m_pDoc->SetPagePropID(nPage, st.GetPagePropID());
        const int nLen = static_cast<int>(strlen(pszText));
        m_pDoc->InsertPlainText(m_InsertPos, pszText, st.GetFontID());
        m_pDoc->SetParagraphStyleRTF(m_InsertPos, st.GetParaPropID());
        // The steno for this text was read earlier. Its link goes in when the next steno or
        // "\cxsr" arrives, and this flag tells InsertPendingLink that there is text to link.
        m_bLinkPending = TRUE;
        // The tab correction above is meant for a tab the reader did not put there itself.
        st.m_bParagraphCreated = FALSE;
        m_nCharsOut += nLen;
        m_nCharsSinceRefresh += nLen;
        // Updating the views for each run would be slow, so they are updated after more than 80
        // new characters.
        if (m_nCharsSinceRefresh > 80)
            Refresh();
        break;
    }
    case kDestColorTable:
        // Each semicolon completes one colour. "\red255\green0\blue0;" stores 0x000000FF, and a
        // semicolon with nothing before it stores 0, which is black. The value goes back to 0
        // because the colour words only OR their parts in.
        for (const char* p = pszText; *p; ++p)
            if (*p == ';')
            {
                m_ColorTable.push_back(m_dwColor);
                m_dwColor = 0;
            }
        break;
    case kDestFontTable:
        // The name belongs to the last row, which "\f" made just before. It is stored with its
        // semicolon, and "\f" in the text removes that when the font is used.
        if (!m_FontTable.empty())
        {
            CRtfFont& row = m_FontTable.back();
            strncpy(row.szFaceName, pszText, sizeof row.szFaceName - 1);
            // strncpy writes no terminating zero when the name fills the space it is given, so a
            // long name is cut and closed here.
            row.szFaceName[sizeof row.szFaceName - 1] = '\0';
        }
        break;
    case kDestStyleSheet:
        // The text of a style sheet entry is the style's name and follows its formatting words, so
        // the state holds the style's format at this point. m_nStyleKind is 0 for "\s", 1 for
        // "\ds" and 2 for "\cs".
        if (m_nStyleKind == 0)
        {
            st.m_ParaProp.SetName(WithoutTrailingSemicolon(pszText));
            // Forces GetParaPropID to look the new name up. With the old id, which may be that of
            // the style this one is based on, the entry would be stored under the wrong style.
            st.m_nParaPropID = -1;
            const short nID = st.GetParaPropID();
            // Connects the number used in the file with the id in this document. The map was
            // enlarged when the number was read; negative numbers and those from 0x10000 up were
            // not given a place and are skipped here.
            if (m_nStyleNumber >= 0 && m_nStyleNumber < static_cast<int>(m_ParaStyleMap.size()))
                m_ParaStyleMap[static_cast<size_t>(m_nStyleNumber)] = static_cast<WORD>(nID);
            // The paragraph style also carries a font. It is added in a second step, after the id
            // is known.
            CTessParaProp prop = m_pDoc->GetParaProp(nID);
            prop.SetFontID(st.GetFontID());
            m_Styles.Set(nID, prop);
        }
        else if (m_nStyleKind == 1)
        {
            // Page and character styles keep just their id; the name in the text is not used.
            if (m_nStyleNumber >= 0 && m_nStyleNumber < static_cast<int>(m_PageStyleMap.size()))
                m_PageStyleMap[static_cast<size_t>(m_nStyleNumber)] = static_cast<WORD>(st.GetPagePropID());
        }
        else if (m_nStyleKind == 2)
        {
            if (m_nStyleNumber >= 0 && m_nStyleNumber < static_cast<int>(m_CharStyleMap.size()))
                m_CharStyleMap[static_cast<size_t>(m_nStyleNumber)] = st.GetFontID();
        }
        break;
    case kDestHeader:
    case kDestFooter:
        if (*pszText)
        {
            CTessString text(pszText, st.GetFontID());
            // Header and footer lines carry their own paragraph style, taken from the format in
            // force inside the group.
            text.SetParaPropID(st.GetParaPropID());
            HeaderFooterText(text);
        }
        break;
    case kDestSteno:
        StenoText(pszText, bAppend);
        break;
    case kDestTime:
        SetCurrentTime(pszText);
        break;
    default:
        break;
    }
    return 0;
}

long CDocTranscriptClient::OutputSpecialChar(int nCode)
{
    if (!m_pState)
        return 0;
    // Special characters count in the body, headers and footers. In tables, steno and the other
    // destinations they are dropped.
    const int nDest = m_pState->m_nDest;
    if (nDest != kDestBody && nDest != kDestHeader && nDest != kDestFooter)
        return 0;
    char c = 0;
    switch (nCode)
    {
    case SC_EMDASH:
    case SC_ENDASH:
    case SC_NBHYPHEN:
        c = '-';
        break;
    case SC_EMSPACE:
    case SC_ENSPACE:
        c = ' ';
        break;
    case SC_LDBLQUOTE:
    case SC_RDBLQUOTE:
        c = '"';
        break;
    case SC_LQUOTE:
    case SC_RQUOTE:
        c = '\'';
        break;
    case SC_HARDSPACE:
        // The transcript text writes a hard space as '^' and, below, a tab as '>'.
        c = '^';
        break;
    case SC_TAB:
        c = '>';
        break;
    default:
        return 0;
    }
    CDocTranscriptClientState& st = *m_pState;
    if (nDest != kDestBody)
    {
        // Wrapped as a string of one character so that it joins the header or footer through the
        // same path as ordinary text.
        CTessString text;
        text.Append(CTessChar(c, st.GetFontID(), 0));
        text.SetParaPropID(st.GetParaPropID());
        HeaderFooterText(text);
        return 0;
    }
    m_bParagraphLast = FALSE;
    ClearSectionPending();
    // Without this, OutputText would take the '>' inserted here for a tab that was there before
    // and place the next text in front of it.
    st.m_bParagraphCreated = FALSE;
    m_pDoc->InsertChar(m_InsertPos, CTessChar(c, st.GetFontID(), 0));
    m_pDoc->MovePosDownChars(m_InsertPos, 1, 1);
    ++m_nCharsOut;
    // There is no refresh here; the character counts towards the limit that the next OutputText
    // checks.
    ++m_nCharsSinceRefresh;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Paragraph and page marks

void CDocTranscriptClient::StyleParagraph(bool)
{
    // The style goes to the paragraph at the insertion position. The bool argument has no effect.
    m_pDoc->SetParagraphStyle(m_InsertPos, m_pState->GetParaPropID(), true);
}

// "\par" ends a paragraph and keeps its format, so the style is applied twice: to the finished
// paragraph before the split and to the new one after it.
void CDocTranscriptClient::DoPar()
{
    CDocTranscriptClientState& st = *m_pState;
    StyleParagraph(true);
    Refresh();
    // At the very start of a page that begins with a page break the page already has its first
    // paragraph, and another one would leave an empty line at the top.
    if (!(m_pDoc->IsPageBreak(m_InsertPos.Page()) && m_InsertPos.Line() == 0 && m_InsertPos.Col() == 0))
    {
        m_pDoc->CreateParagraph(m_InsertPos, nullptr);
        m_pDoc->MovePosDownChars(m_InsertPos, 1, 1);
        // Tells a "\pard" that follows at once that the new paragraph exists.
        st.m_bParagraphCreated = TRUE;
    }
    StyleParagraph(true);
    ShowPage();
    ++m_nCharsOut;
    m_bParagraphLast = TRUE;
}

// Goes back to the default paragraph format, style 0. The old format is applied first, because the
// paragraph so far was written under it and the state is about to lose it.
void CDocTranscriptClient::DoPard()
{
    CDocTranscriptClientState& st = *m_pState;
    StyleParagraph(false);
    st.m_nParaPropID = 0;
    st.m_ParaProp = m_pDoc->GetParaProp(0);
    Refresh();
    // "\par\pard" yields one new paragraph, made by "\par". After text without "\par" the flag is
    // clear and the paragraph is split here, so that the reset does not reach back over that text.
    if (!st.m_bParagraphCreated)
    {
        m_pDoc->CreateParagraph(m_InsertPos, nullptr);
        m_pDoc->MovePosDownChars(m_InsertPos, 1, 1);
        st.m_bParagraphCreated = TRUE;
    }
    StyleParagraph(false);
    ShowPage();
    ++m_nCharsOut;
}

// Splits the paragraph at the insertion position, moves everything behind it to the next page and
// marks that page as starting with a break.
void CDocTranscriptClient::DoPageBreak()
{
    Refresh();
    m_pDoc->CreateParagraph(m_InsertPos, nullptr);
    m_pDoc->MovePosDownChars(m_InsertPos, 1, 1);
    StyleParagraph(false);
    // Read after the split, since the new paragraph may have landed on the following page.
    const int nPage = m_InsertPos.Page();
    while (m_pDoc->GetPageNumLines(nPage) > m_InsertPos.Line())
        m_pDoc->DemoteLine(nPage);
    m_InsertPos = CDocPosition(nPage + 1, 0, 0);
    // DoPar looks at this mark to recognise the top of a page made by a break.
    m_pDoc->SetPageBreak(nPage + 1, 1);
    // The new page opens with a fresh paragraph, so a following "\pard" must not split it again.
    m_pState->m_bParagraphCreated = TRUE;
}

// Restores the document-wide margins and then decides whether the section still needs its page
// break.
void CDocTranscriptClient::DoSectd()
{
    CDocTranscriptClientState& st = *m_pState;
    st.SetPageValue(&CTessPageProp::GetTextTop, &CTessPageProp::SetTextTop, m_nDefaultTop);
    st.SetPageValue(&CTessPageProp::GetTextBottom, &CTessPageProp::SetTextBottom, m_nDefaultBottom);
    st.SetPageValue(&CTessPageProp::GetPageLeftMargin, &CTessPageProp::SetPageLeftMargin, m_nDefaultLeft);
    st.SetPageValue(&CTessPageProp::GetPageRightMargin, &CTessPageProp::SetPageRightMargin, m_nDefaultRight);
    st.SetPageValue(&CTessPageProp::GetPageGutter, &CTessPageProp::SetPageGutter, m_nDefaultGutter);
    // The first "\sectd" opens the document itself, and a break there would leave an empty first
    // page.
    if (m_bFirstSection)
    {
        m_bFirstSection = FALSE;
        return;
    }
    // The break was made when "\sect" or "\page" was read; a second one would add an empty page.
    if (st.m_bSectionBreakPending)
    {
        StyleParagraph(false);
        st.m_bSectionBreakPending = FALSE;
        return;
    }
    DoPageBreak();
    st.m_bSectionBreakPending = FALSE;
}

long CDocTranscriptClient::OutputSpecialControl(int nCode)
{
    if (!m_pState)
        return 0;
    const int nDest = m_pState->m_nDest;
    if (nDest == kDestHeader || nDest == kDestFooter)
    {
        // Inside headers and footers "\par" is the one control that acts. Page and section words
        // there must not break the body.
        if (nCode == CT_PAR)
            HeaderFooterPar();
        return 0;
    }
    if (nDest != kDestBody)
        return 0;
    m_bParagraphLast = FALSE;
    CDocTranscriptClientState& st = *m_pState;
    switch (nCode)
    {
    case CT_PAR:
    {
        // The mark before a section break: the break makes the paragraph. The mark that closes
        // the last paragraph of the file makes none either.
        const int next = QueuedType(1), after = QueuedType(2);
        // The second condition needs all three parts: the next token closes a group, no outer
        // state exists, so it is the outermost group, and nothing follows it. A "\par" at the end
        // of an inner group makes a paragraph as usual.
        if (next == RtfTokenId(szRTFCW_sect) ||
            (next == RTFTOKEN_GROUPEND && !st.m_pPrev && after == RTFTOKEN_END))
        {
            ClearSectionPending();
            break;
        }
        DoPar();
        ClearSectionPending();
        break;
    }
    case CT_PARD:
        DoPard();
        ClearSectionPending();
        break;
    case CT_PLAIN:
        if (m_pDoc->GetNumFonts() > 0)
        {
            // Id and font are set together. Setting just the font would leave an id that belongs
            // to the former one, and the next text would be written with it.
            st.m_byFontID = 0;
            st.m_Font = m_pDoc->GetFont(0);
        }
        ClearSectionPending();
        break;
    case CT_PAGE:
    case CT_SECT:
        if (QueuedType(1) == RTFTOKEN_GROUPEND && QueuedType(2) == RtfTokenId(szRTFCW_sectd))
        {
            // No break is made yet. This flag belongs to the state of the group that is about to
            // close and goes away with it, so the "\sectd" behind the brace, unless it is the
            // file's first, makes the break itself.
            st.m_bSectionBreakPending = TRUE;
            break;
        }
        DoPageBreak();
        if (m_pDoc->GetNumFonts() > 0)
        {
            st.m_byFontID = 0;
            st.m_Font = m_pDoc->GetFont(0);
        }
        // A section that opens at once with "\sectd" has had its break here.
        st.m_bSectionBreakPending = QueuedType(1) == RtfTokenId(szRTFCW_sectd);
        break;
    case CT_SECTD:
        DoSectd();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Properties

void CDocTranscriptClient::SetSpacing(int n)
{
    m_pState->SetParaValue(&CTessParaProp::GetSpacing, &CTessParaProp::SetSpacing, n);
}

long CDocTranscriptClient::OutputProperty(int nCode, int n)
{
    m_bParagraphLast = FALSE;
    if (!m_pState)
        return 0;
    ClearSectionPending();
    CDocTranscriptClientState& st = *m_pState;
    const bool bStyleSheet = st.m_nDest == kDestStyleSheet;
    const bool bFontTable = st.m_nDest == kDestFontTable;
    // Gives the font row being declared. It is null while the table is empty, so family and pitch
    // words without a preceding "\f" are ignored.
    auto lastFont = [this]() -> CRtfFont* { return m_FontTable.empty() ? nullptr : &m_FontTable.back(); };
    auto setFamily = [&](int nFamily) {
        if (CRtfFont* p = lastFont())
            p->nFamily = nFamily;
    };
    // Sets a page value in the current state and in those around it, so that it outlasts the group
    // it was written in. SetPageValue alone would lose it at the closing brace.
    auto upStack = [&](int (CTessPageProp::*get)() const, void (CTessPageProp::*set)(int)) {
        if (n < -kTessMaxExtent || n > kTessMaxExtent ||
            (set == &CTessPageProp::SetLinesPerPage && (n < 1 || n > kTessMaxPrintLines)))
            return;
        for (CDocTranscriptClientState* p = m_pState; p; p = p->m_pPrev)
        {
            // Stops at the first state that already has the value; the states further out are left
            // as they are.
            if ((p->m_PageProp.*get)() == n)
                break;
            p->SetPageValue(get, set, n);
        }
    };
    switch (nCode)
    {
    case 1:
        // "\b" arrives with its default of 1 and gives 700, the Windows weight for bold; "\b0"
        // gives 400, the normal weight.
        st.SetFontWeight(n ? 700 : 400);
        break;
    case 2:
        // Colour parts are gathered in COLORREF order, blue highest. "\red255\green128\blue0"
        // gives 0x000080FF. The mask keeps a number above 255 from running into its neighbour.
        m_dwColor |= static_cast<DWORD>(n & 0xFF) << 16;
        break;
    case 22:
        m_dwColor |= static_cast<DWORD>(n & 0xFF) << 8;
        break;
    case 46:
        m_dwColor |= static_cast<DWORD>(n & 0xFF);
        break;
    case 3:
        if (n >= 0 && n < static_cast<int>(m_ColorTable.size()))
            st.SetFontColor(m_ColorTable[static_cast<size_t>(n)]);
        break;
    case 4:
        // In the style sheet "\cs" declares a character style, elsewhere it applies one. The same
        // split holds for "\ds" and "\s".
        if (bStyleSheet)
        {
            m_nStyleKind = 2;
            m_nStyleNumber = n;
            // The map grows to hold number n, and skipped numbers get id 0. The limit of 0x10000
            // keeps one odd number in the file from claiming a huge map.
            if (n >= 0 && n < 0x10000 && static_cast<int>(m_CharStyleMap.size()) <= n)
                m_CharStyleMap.resize(static_cast<size_t>(n) + 1, 0);
        }
        else if (n >= 0 && n < static_cast<int>(m_CharStyleMap.size()) &&
                 m_CharStyleMap[static_cast<size_t>(n)] < m_pDoc->GetNumFonts())
        {
            st.m_byFontID = m_CharStyleMap[static_cast<size_t>(n)];
            st.m_Font = m_pDoc->GetFont(st.m_byFontID);
        }
        break;
    case 7:
        if (bStyleSheet)
        {
            m_nStyleKind = 1;
            m_nStyleNumber = n;
            if (n >= 0 && n < 0x10000 && static_cast<int>(m_PageStyleMap.size()) <= n)
                m_PageStyleMap.resize(static_cast<size_t>(n) + 1, 0);
        }
        else if (n >= 0 && n < static_cast<int>(m_PageStyleMap.size()))
        {
            int nID = m_PageStyleMap[static_cast<size_t>(n)];
            // An id beyond the document's page styles is replaced by 0, the page style PushState
            // makes sure of.
            if (nID >= m_pDoc->GetNumPageProps())
                nID = 0;
            st.m_nPagePropID = nID;
            st.m_PageProp = m_pDoc->GetPagePropFromID(nID);
        }
        break;
    case 9:
        st.SetFontSpacing(n);
        break;
    case 10:
    case 15:
    case 21:
        setFamily(0);
        break;
    case 11:
        setFamily(80);
        break;
    case 14:
        setFamily(48);
        break;
    case 17:
        setFamily(16);
        break;
    case 19:
        setFamily(64);
        break;
    case 20:
        setFamily(32);
        break;
    case 16:
        if (CRtfFont* p = lastFont())
            p->nPitch = n == 1 ? 1 : n == 2 ? 2 : 0;
        break;
    case 12:
        // In the font table "\f" makes the rows up to n, so that the family, pitch and name that
        // follow have a last row to go into: "\f3" on a table of one row adds rows 1 to 3.
        // Elsewhere it selects a font.
        if (bFontTable)
        {
            if (n >= 0 && n < 0x10000)
                while (static_cast<int>(m_FontTable.size()) <= n)
                    m_FontTable.emplace_back();
        }
        else if (n >= 0 && n < static_cast<int>(m_FontTable.size()))
        {
            // The mask 0x78 leaves the family codes set above unchanged; the highest, 80, is 0x50.
            const CRtfFont& row = m_FontTable[static_cast<size_t>(n)];
            st.SetFontFace(row.nFamily & 0x78, row.nPitch & 3, WithoutTrailingSemicolon(row.szFaceName));
        }
        break;
    case 13:
        st.SetParaValue(&CTessParaProp::GetFirstLineIndent, &CTessParaProp::SetFirstLineIndent, n);
        break;
    case 18:
        // RTF gives the size in half points and the font height is kept in twentieths of a point:
        // "\fs24" is 12 points and becomes -240. The negative sign is the Windows way of giving
        // the character height without the internal leading. A number that is zero or negative
        // keeps its sign.
        st.SetFontHeight(n > 0 ? -10L * n : 10L * n);
        break;
    case 24:
        st.SetFontItalic(static_cast<BYTE>(n ? 1 : 0));
        break;
    case 25:
        st.SetParaValue(&CTessParaProp::GetLeftMargin, &CTessParaProp::SetLeftMargin, n);
        break;
    case 27:
        // "\margb" applies to the whole document, so it changes both the current page style and
        // the default that DoSectd restores. "\margbsxn" below changes the current section alone,
        // and the other margins and the gutter work in the same pairs.
        m_nDefaultBottom = n;
        st.SetPageValue(&CTessPageProp::GetTextBottom, &CTessPageProp::SetTextBottom, n);
        break;
    case 29:
        m_nDefaultLeft = n;
        st.SetPageValue(&CTessPageProp::GetPageLeftMargin, &CTessPageProp::SetPageLeftMargin, n);
        break;
    case 31:
        m_nDefaultRight = n;
        st.SetPageValue(&CTessPageProp::GetPageRightMargin, &CTessPageProp::SetPageRightMargin, n);
        break;
    case 33:
        m_nDefaultTop = n;
        st.SetPageValue(&CTessPageProp::GetTextTop, &CTessPageProp::SetTextTop, n);
        break;
    case 28:
        st.SetPageValue(&CTessPageProp::GetTextBottom, &CTessPageProp::SetTextBottom, n);
        break;
    case 30:
        st.SetPageValue(&CTessPageProp::GetPageLeftMargin, &CTessPageProp::SetPageLeftMargin, n);
        break;
    case 32:
        st.SetPageValue(&CTessPageProp::GetPageRightMargin, &CTessPageProp::SetPageRightMargin, n);
        break;
    case 34:
        st.SetPageValue(&CTessPageProp::GetTextTop, &CTessPageProp::SetTextTop, n);
        break;
    case 40:
        st.SetPageValue(&CTessPageProp::GetPageNumberXPos, &CTessPageProp::SetPageNumberXPos, n);
        break;
    case 41:
        st.SetPageValue(&CTessPageProp::GetPageNumberYPos, &CTessPageProp::SetPageNumberYPos, n);
        break;
    case 42:
        st.SetParaValue(&CTessParaProp::GetJustify, &CTessParaProp::SetJustify, 1);
        break;
    case 44:
        st.SetParaValue(&CTessParaProp::GetJustify, &CTessParaProp::SetJustify, 0);
        break;
    case 47:
        st.SetParaValue(&CTessParaProp::GetRightMargin, &CTessParaProp::SetRightMargin, n);
        break;
    case 48:
        // 222 is RTF's number for "based on no style". Otherwise the state takes over the base
        // style's format, looked up in the map for the kind of style being declared. The base must
        // come earlier in the file to have its id in the map.
        if (n >= 0 && n < 222)
        {
            if (m_nStyleKind == 0 && n < static_cast<int>(m_ParaStyleMap.size()))
            {
                short nID = static_cast<short>(m_ParaStyleMap[static_cast<size_t>(n)]);
                if (nID >= m_pDoc->GetNumParaProps())
                    nID = 0;
                st.m_nParaPropID = nID;
                st.m_ParaProp = m_pDoc->GetParaProp(nID);
            }
            else if (m_nStyleKind == 1 && n < static_cast<int>(m_PageStyleMap.size()))
            {
                int nID = m_PageStyleMap[static_cast<size_t>(n)];
                if (nID >= m_pDoc->GetNumPageProps())
                    nID = 0;
                st.m_nPagePropID = nID;
                st.m_PageProp = m_pDoc->GetPagePropFromID(nID);
            }
            else if (m_nStyleKind == 2 && n < static_cast<int>(m_CharStyleMap.size()) &&
                     m_CharStyleMap[static_cast<size_t>(n)] < m_pDoc->GetNumFonts())
            {
                st.m_byFontID = m_CharStyleMap[static_cast<size_t>(n)];
                st.m_Font = m_pDoc->GetFont(st.m_byFontID);
            }
        }
        break;
    case 50:
    case 59:
    {
        int nPos = n;
        if (m_bCenterTabPending)
        {
            // The position of a centre tab is stored multiplied by 14.4: "\tqc\tx100" sets 1440, a
            // plain "\tx100" sets 100. The product is formed in long long because n * 144 could
            // overflow an int.
            nPos = static_cast<int>(static_cast<long long>(n) * 144 / 10);
            m_bCenterTabPending = FALSE;
        }
        // A tab that is already set leaves the style's id and name alone. A new one clears both,
        // just as SetParaValue does for the other fields.
        if (!st.m_ParaProp.IsTab(nPos))
        {
            st.m_ParaProp.SetTab(nPos);
            st.m_nParaPropID = -1;
            st.m_ParaProp.SetName("");
        }
        break;
    }
    case 57:
        m_bCenterTabPending = TRUE;
        break;
    case 60:
    case 64:
        st.SetFontUnderline(n ? 1 : 0);
        break;
    case 61:
        st.SetFontUnderline(n ? 2 : 0);
        break;
    case 62:
        st.SetFontUnderline(n ? 3 : 0);
        break;
    case 63:
        st.SetFontUnderline(0);
        break;
    case 66:
        if (bStyleSheet)
        {
            m_nStyleKind = 0;
            m_nStyleNumber = n;
            if (n >= 0 && n < 0x10000 && static_cast<int>(m_ParaStyleMap.size()) <= n)
                m_ParaStyleMap.resize(static_cast<size_t>(n) + 1, 0);
        }
        else if (n >= 0 && n < static_cast<int>(m_ParaStyleMap.size()))
        {
            short nID = static_cast<short>(m_ParaStyleMap[static_cast<size_t>(n)]);
            if (nID >= m_pDoc->GetNumParaProps())
                nID = 0;
            st.m_nParaPropID = nID;
            st.m_ParaProp = m_pDoc->GetParaProp(nID);
            // In the body the style goes to the paragraph at once, even if no text follows. In
            // headers and footers it waits in the state until text takes it.
            if (st.m_nDest == kDestBody)
                m_pDoc->SetParagraphStyle(m_InsertPos, nID, true);
        }
        break;
    case 67:
    {
        // The first "\sl" met under a style name is also written into the style itself; the names
        // in m_SpacedStyles have had their turn. Later ones affect just the paragraph, as direct
        // formatting.
        const CString strName = st.m_ParaProp.GetName();
        if (std::find(m_SpacedStyles.begin(), m_SpacedStyles.end(), strName) == m_SpacedStyles.end())
        {
            const int s = (n >= 380 && n <= 999) ? 2 : 1;
            // With no resolved id there is no style to write to. State and style get the same
            // value here, so the id and the name stay valid.
            if (st.m_nParaPropID != -1 && st.m_ParaProp.GetSpacing() != s)
            {
                st.m_ParaProp.SetSpacing(s);
                CTessParaProp prop = m_pDoc->GetParaProp(st.m_nParaPropID);
                prop.SetSpacing(s);
                m_Styles.Set(st.m_nParaPropID, prop);
            }
            m_SpacedStyles.push_back(strName);
        }
        // Exact spacing ("\sl" negative) is measured like at-least spacing.
        const int a = n < 0 ? -n : n;
        // Turns line spacing in twips into a line count: 240 gives 1, 480 gives 2 and 0 gives 1.
        // Sizes of 1 and 2 are taken as line counts already, and 1000 or more is stored unchanged.
        SetSpacing(a >= 3 && a <= 999 ? (a >= 380 ? 2 : 1) : (a == 0 ? 1 : a));
        break;
    }
    case 69:
        st.SetFontStrikeOut(static_cast<BYTE>(n ? 1 : 0));
        break;
    case 74:
        SetSpacing(2);
        break;
    case 86:
        SetSpacing(1);
        break;
    case 79:
        st.SetPageValue(&CTessPageProp::GetShowLineNumbers, &CTessPageProp::SetShowLineNumbers, n);
        break;
    case 80:
        upStack(&CTessPageProp::GetLineNumberPos, &CTessPageProp::SetLineNumberPos);
        break;
    case 81:
        upStack(&CTessPageProp::GetLinesPerPage, &CTessPageProp::SetLinesPerPage);
        break;
    case 83:
        st.SetPageValue(&CTessPageProp::GetShowPageNumbers, &CTessPageProp::SetShowPageNumbers, n);
        break;
    case 87:
        // First stroke for the "\cxsr" that follows.
        m_nStrokeBase = n;
        break;
    case 88:
    {
        // "\cxsr" repeats n strokes the document already holds, starting at m_nStrokeBase. The
        // link for the previous strokes must go in first, since it still needs their position and
        // count.
        InsertPendingLink(false);
        // Moves past the previous strokes, so the new ones are placed directly behind them.
        // m_CurSteno must not be emptied before its count has been added.
        m_nStenoLinkPos += m_CurSteno.GetStrokeCount();
        m_CurSteno.SetSize(0, -1);
        for (int i = 0; i < n; ++i)
        {
            const CStroke stroke = m_pDoc->GetStroke(m_nStrokeBase + i);
            m_CurSteno.Append(stroke);
            m_pDoc->InsertStroke(m_nStenoLinkPos + i, stroke);
        }
        break;
    }
    case 89:
        upStack(&CTessPageProp::GetTimeStampXPos, &CTessPageProp::SetTimeStampXPos);
        break;
    case 94:
        m_nDefaultGutter = n;
        st.SetPageValue(&CTessPageProp::GetPageGutter, &CTessPageProp::SetPageGutter, n);
        break;
    case 95:
        st.SetPageValue(&CTessPageProp::GetPageGutter, &CTessPageProp::SetPageGutter, n);
        break;
    default:
        // The date words and the rows that change nothing.
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Steno and time

void CDocTranscriptClient::InsertPendingLink(bool bMoveToLineEnd)
{
    // No text has come since the last link, so there is nothing to attach. The strokes stay in the
    // document without a link.
    if (!m_bLinkPending)
        return;
    // The link names the strokes by position and count, and both still describe the steno read
    // before the text. Callers must therefore call this before they change m_nStenoLinkPos or
    // m_CurSteno.
    m_pDoc->LineInsertStenoLink(m_InsertPos, m_nStenoLinkPos, m_CurSteno.GetStrokeCount());
    if (bMoveToLineEnd)
        m_pDoc->MovePosEndOfLine(m_InsertPos);
    else
        m_pDoc->MovePosDownChars(m_InsertPos, 1, 1);
    m_bLinkPending = FALSE;
}

// Takes in a new group of strokes after closing the account of the previous one. With steno A, its
// text and then steno B, the arrival of B links the text to A, moves the position past A's strokes
// and inserts B's there.
void CDocTranscriptClient::StenoText(const char* pszText, bool)
{
    InsertPendingLink(true);
    m_nStenoLinkPos += m_CurSteno.GetStrokeCount();
    m_CurSteno.SetRtf(pszText, m_nStenoLayout);
    for (int i = 0; i < m_CurSteno.GetStrokeCount(); ++i)
    {
        // All strokes of one group get the same time, the one set by the last "\cxt"; a time must
        // therefore stand before its steno.
        m_CurSteno[i].SetTimeStamp(m_CurTime);
        // The word-processor road always inserts at the link position.
        m_pDoc->InsertStroke(m_nStenoLinkPos + i, m_CurSteno[i]);
    }
}

// Reads a time whose leading parts may be left out, with the number of colons deciding what the
// fields are. "10:15:32:07" gives 10:15:32, then "16:05:00" gives 10:16:05 and "40:00" gives
// 10:16:40. The last field is read and not used.
void CDocTranscriptClient::SetCurrentTime(const char* pszText)
{
    int fields[4] = {0, 0, 0, 0};
    int nColons = 0;
    for (const char* p = pszText; *p; ++p)
    {
        if (*p == ':')
        {
            // Leaves before a fifth field could be written past the array. The count is 4 then, so
            // the switch rejects the whole text.
            if (++nColons > 3)
                break;
            continue;
        }
        fields[nColons] = fields[nColons] * 10 + (*p - 48);
    }
    // Hour and minute start from the current time, so the shorter forms keep what they do not
    // state.
    int h = m_CurTime.GetHour(), m = m_CurTime.GetMinute(), s = 0;
    switch (nColons)
    {
    case 3:
        h = fields[0];
        m = fields[1];
        s = fields[2];
        break;
    case 2:
        m = fields[0];
        s = fields[1];
        break;
    case 1:
        s = fields[0];
        break;
    default:
        // Without a colon, or with more than three, the current time stays as it was.
        return;
    }
    // The date is always the current time's: a word-processor file's dates are not the strokes'.
    m_CurTime = CTime32(m_CurTime.GetYear(), m_CurTime.GetMonth(), m_CurTime.GetDay(), h, m, s, -1);
}
