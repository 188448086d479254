/*
 * Turns the words, text and groups of an RTF transcript into changes to a CTranscriptDoc. The
 * table gives each known control word a kind and a code, and the Output methods act on those codes
 * according to the destination of the current group. Group formatting lives in a linked stack of
 * states: PushState copies the top one, PopState drops it, and changed settings get a document
 * style or font id only when text or a paragraph needs one. Text goes in at m_posInsert, while
 * strokes go into the document's stroke record at m_nStenoLinkPos. A stroke group is read before
 * its text, so its link is made later, when the next group starts or reading ends.
 */
#include "model/RecordIO.h"
#include "storage/RtfTranscriptClient.h"

#include "model/TranscriptDoc.h"
#include "rtf/RtfControlWords.h"
#include "settings/TessalyData.h"
#include "ui/frame.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Client codes of the translation table.
enum SpecialChar
{
    chEmdash = 1,
    chEmspace,
    chEndash,
    chEnspace,
    chLdblquote,
    chLquote,
    chNonbreakHyphen,
    chHardSpace,
    chRdblquote,
    chRquote,
    chTab,
};

// Codes without a case in OutputSpecialControl, such as ctlIgnored, change nothing in the
// document; in body text they still clear the flags that remember a paragraph mark just read.
enum SpecialControl
{
    ctlAnsi = 1,
    ctlLine,
    ctlPage,
    ctlPagebb,
    ctlPar,
    ctlPard,
    ctlPlain,
    ctlRtf,
    ctlSect,
    ctlSectd,
    ctlIgnored = 11,
};

// SetDest stores these in the current group's state. Text for a destination that OutputText has no
// case for, such as destHeader, destInfo or destIgnored, is dropped. destPunct text is inserted
// like body text, but special characters and controls are accepted in destBody alone.
enum Dest
{
    destColorTbl = 2,
    destCreatim = 4,
    destFontTbl = 5,
    destFooter = 6,
    destHeader = 7,
    destInfo = 8,
    destBody = 9,
    destPrintim = 10,
    destRevtim = 11,
    destStyleSheet = 12,
    destIgnored = 13,
    destCxComment = 15,
    destCxGblTable = 17,
    destPunct = 18,
    destSteno = 19,
    destSystem = 20,
    destTime = 21,
    destCxTo = 22,
    destTranOpt = 23,
    destDictFlags = 24,
    destTranTim = 25,
    destEntryDate = 26,
    destEdmins = 68,
};

// OutputProperty switches on these values. The table also holds bare numbers such as 6 or 23 for
// words with no case there, so a new value here must not collide with one of those.
enum Prop
{
    propB = 1,
    propBlue = 2,
    propCf = 3,
    propCs = 4,
    propDa = 5,
    propDs = 7,
    propDy = 8,
    propExpndtw = 9,
    propFbidi = 10,
    propFdecor = 11,
    propF = 12,
    propFi = 13,
    propFmodern = 14,
    propFnil = 15,
    propFprq = 16,
    propFroman = 17,
    propFs = 18,
    propFscript = 19,
    propFswiss = 20,
    propFtech = 21,
    propGreen = 22,
    propI = 24,
    propLi = 25,
    propMargb = 27,
    propMargbsxn = 28,
    propMargl = 29,
    propMarglsxn = 30,
    propMargr = 31,
    propMargrsxn = 32,
    propMargt = 33,
    propMargtsxn = 34,
    propMo = 36,
    propPgnx = 40,
    propPgny = 41,
    propQc = 42,
    propQl = 44,
    propRed = 46,
    propRi = 47,
    propSbasedon = 48,
    propTagused = 50,
    propTqc = 57,
    propTx = 59,
    propUl = 60,
    propUld = 61,
    propUldb = 62,
    propUlnone = 63,
    propUlw = 64,
    propYr = 65,
    propS = 66,
    propNone = 68,
    propStrike = 69,
    propCxdouble = 74,
    propCxlinenum = 79,
    propCxlinex = 80,
    propCxnoflines = 81,
    propCxpagenum = 83,
    propCxsingle = 86,
    propCxsnum = 87,
    propCxsr = 88,
    propCxtimex = 89,
    propGutter = 94,
    propGuttersxn = 95,
};

// Each row holds a control word, the parameter to use when the word comes without a number, its
// kind and its client code. So a plain \b arrives as 1 and turns bold on, while \b0 turns it off,
// and a plain \margl means 1800. Several words may share one code, as \cxa, \cxc and \cxconf do
// with destBody.
std::vector<RTFTransTblEntry> BuildTable()
{
    constexpr int C = RTFKIND_SPECIALCHAR, D = RTFKIND_DESTINATION, P = RTFKIND_PROPERTY,
                  K = RTFKIND_SPECIALCONTROL;
    return RtfBuildTransTbl({
        // Special characters.
        {szRTFCW_emdash, 0, C, chEmdash},
        {szRTFCW_emspace, 0, C, chEmspace},
        {szRTFCW_endash, 0, C, chEndash},
        {szRTFCW_enspace, 0, C, chEnspace},
        {szRTFCW_ldblquote, 0, C, chLdblquote},
        {szRTFCW_lquote, 0, C, chLquote},
        {szRTFCS_NONBRKHYPHEN, 0, C, chNonbreakHyphen},
        {szRTFCS_NONBRKSPACE, 0, C, chHardSpace},
        {szRTFCW_rdblquote, 0, C, chRdblquote},
        {szRTFCW_rquote, 0, C, chRquote},
        {szRTFCW_tab, 0, C, chTab},
        // Special controls.
        {szRTFCW_ansi, 0, K, ctlAnsi},
        {szRTFCW_line, 0, K, ctlLine},
        {szRTFCW_page, 0, K, ctlPage},
        {szRTFCW_pagebb, 0, K, ctlPagebb},
        {szRTFCW_par, 0, K, ctlPar},
        {szRTFCW_pard, 0, K, ctlPard},
        {szRTFCW_plain, 0, K, ctlPlain},
        {szRTFCW_rtf, 0, K, ctlRtf},
        {szRTFCW_sect, 0, K, ctlSect},
        {szRTFCW_sectd, 0, K, ctlSectd},
        {szRTFCW_bullet, 0, K, ctlIgnored},
        {szRTFCW_cell, 0, K, ctlIgnored},
        {szRTFCW_row, 0, K, ctlIgnored},
        {szRTFCW_cxdstroke, 0, K, ctlIgnored},
        {szRTFCW_cxdstrokes, 0, K, ctlIgnored},
        {szRTFCW_cxexnum, 0, K, ctlIgnored},
        {szRTFCW_cxfirstln, 0, K, ctlIgnored},
        {szRTFCW_cxpn, 0, K, ctlIgnored},
        {szRTFCW_cxpntable, 0, K, ctlIgnored},
        {szRTFCW_cxfc, 0, K, 14},
        {szRTFCW_cxff, 0, K, 15},
        {szRTFCW_cxffadjb, 0, K, 16},
        {szRTFCW_cxffadjl, 0, K, 17},
        {szRTFCW_cxffadjr, 0, K, 18},
        {szRTFCW_cxffadjt, 0, K, 19},
        {szRTFCW_cxfl, 0, K, 20},
        {szRTFCW_cxstit, 0, K, 21},
        // Destinations.
        {szRTFCW_colortbl, 0, D, destColorTbl},
        {szRTFCW_creatim, 0, D, destCreatim},
        {szRTFCW_fonttbl, 0, D, destFontTbl},
        {szRTFCW_footer, 0, D, destFooter},
        {szRTFCW_header, 0, D, destHeader},
        {szRTFCW_info, 0, D, destInfo},
        {szRTFCW_cxa, 0, D, destBody},
        {szRTFCW_cxc, 0, D, destBody},
        {szRTFCW_cxconf, 0, D, destBody},
        {szRTFCW_printim, 0, D, destPrintim},
        {szRTFCW_revtim, 0, D, destRevtim},
        {szRTFCW_stylesheet, 0, D, destStyleSheet},
        {szRTFCW_author, 0, D, destIgnored},
        {szRTFCW_buptim, 0, D, destIgnored},
        {szRTFCW_comment, 0, D, destIgnored},
        {szRTFCW_cxfrom, 0, D, destIgnored},
        {szRTFCW_cxindex, 0, D, destIgnored},
        {szRTFCW_cxnotes, 0, D, destIgnored},
        {szRTFCW_cxtname, 0, D, destIgnored},
        {szRTFCW_cxwit, 0, D, destIgnored},
        {szRTFCW_doccomm, 0, D, destIgnored},
        {szRTFCW_field, 0, D, destIgnored},
        {szRTFCW_filetbl, 0, D, destIgnored},
        {szRTFCW_fldinst, 0, D, destIgnored},
        {szRTFCW_fldrslt, 0, D, destIgnored},
        {szRTFCW_keywords, 0, D, destIgnored},
        {szRTFCW_object, 0, D, destIgnored},
        {szRTFCW_operator, 0, D, destIgnored},
        {szRTFCW_pict, 0, D, destIgnored},
        {szRTFCW_subject, 0, D, destIgnored},
        {szRTFCW_cxcomment, 0, D, destCxComment},
        {szRTFCW_cxgbltable, 0, D, destCxGblTable},
        {szRTFCW_cxp, 0, D, destPunct},
        {szRTFCW_cxs, 0, D, destSteno},
        {szRTFCW_cxsystem, 0, D, destSystem},
        {szRTFCW_cxt, 0, D, destTime},
        {szRTFCW_cxto, 0, D, destCxTo},
        {szRTFCW_cxtranopt, 0, D, destTranOpt},
        {szRTFCW_cxorvodictflags, 0, D, destDictFlags},
        {szRTFCW_cxorvotrantim, 0, D, destTranTim},
        {szRTFCW_cxorvodictentrydate, 0, D, destEntryDate},
        {szRTFCW_edmins, 0, D, destEdmins},
        // Properties.
        {szRTFCW_b, 1, P, propB},
        {szRTFCW_blue, 0, P, propBlue},
        {szRTFCW_cf, 0, P, propCf},
        {szRTFCW_cs, 0, P, propCs},
        {szRTFCW_da, 0, P, propDa},
        {szRTFCW_ds, 0, P, propDs},
        {szRTFCW_dy, 0, P, propDy},
        {szRTFCW_expndtw, 0, P, propExpndtw},
        {szRTFCW_fbidi, 0, P, propFbidi},
        {szRTFCW_fdecor, 0, P, propFdecor},
        {szRTFCW_f, 0, P, propF},
        {szRTFCW_fi, 0, P, propFi},
        {szRTFCW_fmodern, 0, P, propFmodern},
        {szRTFCW_fnil, 0, P, propFnil},
        {szRTFCW_fprq, 0, P, propFprq},
        {szRTFCW_froman, 0, P, propFroman},
        {szRTFCW_fs, 0, P, propFs},
        {szRTFCW_fscript, 0, P, propFscript},
        {szRTFCW_fswiss, 0, P, propFswiss},
        {szRTFCW_ftech, 0, P, propFtech},
        {szRTFCW_green, 0, P, propGreen},
        {szRTFCW_i, 1, P, propI},
        {szRTFCW_li, 0, P, propLi},
        {szRTFCW_margb, 1440, P, propMargb},
        {szRTFCW_margbsxn, 1440, P, propMargbsxn},
        {szRTFCW_margl, 1800, P, propMargl},
        {szRTFCW_marglsxn, 1800, P, propMarglsxn},
        {szRTFCW_margr, 1800, P, propMargr},
        {szRTFCW_margrsxn, 1800, P, propMargrsxn},
        {szRTFCW_margt, 1440, P, propMargt},
        {szRTFCW_margtsxn, 1440, P, propMargtsxn},
        {szRTFCW_mo, 0, P, propMo},
        {szRTFCW_pgnx, 720, P, propPgnx},
        {szRTFCW_pgny, 720, P, propPgny},
        {szRTFCW_qc, 0, P, propQc},
        {szRTFCW_ql, 0, P, propQl},
        {szRTFCW_red, 0, P, propRed},
        {szRTFCW_ri, 0, P, propRi},
        {szRTFCW_sbasedon, 222, P, propSbasedon},
        {szRTFCW_tagused, 0, P, propTagused},
        {szRTFCW_tqc, 0, P, propTqc},
        {szRTFCW_tx, 0, P, propTx},
        {szRTFCW_ul, 1, P, propUl},
        {szRTFCW_uld, 1, P, propUld},
        {szRTFCW_uldb, 1, P, propUldb},
        {szRTFCW_ulnone, 0, P, propUlnone},
        {szRTFCW_ulw, 1, P, propUlw},
        {szRTFCW_yr, 0, P, propYr},
        {szRTFCW_s, 0, P, propS},
        {szRTFCW_strike, 1, P, propStrike},
        {szRTFCW_cxdouble, 0, P, propCxdouble},
        {szRTFCW_cxlinenum, 0, P, propCxlinenum},
        {szRTFCW_cxlinex, 0, P, propCxlinex},
        {szRTFCW_cxnoflines, 0, P, propCxnoflines},
        {szRTFCW_cxpagenum, 0, P, propCxpagenum},
        {szRTFCW_cxsingle, 0, P, propCxsingle},
        {szRTFCW_cxsnum, 0, P, propCxsnum},
        {szRTFCW_cxsr, 0, P, propCxsr},
        {szRTFCW_cxtimex, 0, P, propCxtimex},
        {szRTFCW_gutter, 0, P, propGutter},
        {szRTFCW_guttersxn, 0, P, propGuttersxn},
        // Properties read and passed over.
        {szRTFCW_deftab, 720, P, 6},
        {szRTFCW_hr, 0, P, 23},
        {szRTFCW_linestart, 0, P, 26},
        {szRTFCW_min, 0, P, 35},
        {szRTFCW_nofpages, 0, P, 37},
        {szRTFCW_qj, 0, P, 43},
        {szRTFCW_qr, 0, P, 45},
        {szRTFCW_sec, 0, P, 49},
        {szRTFCW_template, 0, P, 51},
        {szRTFCW_tldot, 0, P, 52},
        {szRTFCW_tleq, 0, P, 53},
        {szRTFCW_tlhyph, 0, P, 54},
        {szRTFCW_tlth, 0, P, 55},
        {szRTFCW_tlul, 0, P, 56},
        {szRTFCW_tqdec, 0, P, 58},
        {szRTFCW_asterpar, 0, P, 70},
        {szRTFCW_cxcase, 0, P, 71},
        {szRTFCW_cxdict, 0, P, 72},
        {szRTFCW_cxds, 0, P, 73},
        {szRTFCW_cxfing, 0, P, 75},
        {szRTFCW_cxfixedtran, 0, P, 76},
        {szRTFCW_cxframes, 0, P, 77},
        {szRTFCW_cxinc, 0, P, 78},
        {szRTFCW_cxnofstrokes, 0, P, 82},
        {szRTFCW_cxpartword, 0, P, 84},
        {szRTFCW_cxrev, 0, P, 85},
        {szRTFCW_cxtranscript, 0, P, 90},
        {szRTFCW_cxun, 0, P, 91},
        {szRTFCW_cxunused, 0, P, 92},
        {szRTFCW_dragr, 0, P, 93},
        {szRTFCW_numbar, 0, P, 96},
        {szRTFCW_resanand, 0, P, 97},
        {szRTFCW_stitchlower, 0, P, 98},
        {szRTFCW_tqr, 0, P, 99},
        {szRTFCW_cxorvolcenter, 1, P, 100},
        {szRTFCW_cxicol, 0, P, propNone},
        {szRTFCW_cxinclink, 0, P, propNone},
        {szRTFCW_cxinum, 0, P, propNone},
        {szRTFCW_intbl, 0, P, propNone},
        {szRTFCW_lineppage, 0, P, propNone},
        {szRTFCW_mac, 0, P, propNone},
        {szRTFCW_noextrasprl, 0, P, propNone},
        {szRTFCW_paperh, 15840, P, propNone},
        {szRTFCW_paperw, 12240, P, propNone},
        {szRTFCW_pc, 0, P, propNone},
        {szRTFCW_pca, 0, P, propNone},
        {szRTFCW_pgncont, 0, P, propNone},
        {szRTFCW_pgnrestart, 1, P, propNone},
        {szRTFCW_pgnstarts, 0, P, propNone},
        {szRTFCW_sbkcol, 0, P, propNone},
        {szRTFCW_sbkeven, 0, P, propNone},
        {szRTFCW_sbknone, 0, P, propNone},
        {szRTFCW_sbkodd, 0, P, propNone},
        {szRTFCW_sbkpage, 0, P, propNone},
        {szRTFCW_snext, 0, P, propNone},
        {szRTFCW_trowd, 0, P, propNone},
        {szRTFCW_trql, 0, P, propNone},
        {szRTFCW_v, 0, P, propNone},
        {szRTFCW_xe, 0, P, propNone},
    });
}

// Built on first use and shared by all clients. GetTransTbl hands out a raw pointer into this
// vector and GetTransTblEntries its size, so the vector must not be resized after that.
std::vector<RTFTransTblEntry>& Table()
{
    static std::vector<RTFTransTblEntry> table = BuildTable();
    return table;
}

// value * 10 + digit, saturated.
int AddDigit(int value, int digit)
{
    const long long v = static_cast<long long>(value) * 10 + digit;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Lets running counts and scaled values be computed in 64 bits and then stored as int without
// wrapping.
int Saturate(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Entries in RTF font tables and style sheets end with a semicolon that is not part of the name.
// One semicolon at most is removed, and an empty string stays empty.
CString WithoutTrailingSemicolon(const char* psz)
{
    CString s(psz);
    if (!s.IsEmpty() && s[s.GetLength() - 1] == ';')
        s = s.Left(s.GetLength() - 1);
    return s;
}

}  // namespace

// Deleting a state does not delete the one m_pPrev points to. The client owns the chain and frees
// it one state at a time, in PopState and in its destructor.
CRtfTranscriptClientState::~CRtfTranscriptClientState() = default;

// --- Construction ----------------------------------------------------------------------------------

CRtfTranscriptClient::CRtfTranscriptClient(CTranscriptDoc* pDoc, int bRtfParagraphStyling)
    : CRtfTranscriptClient(pDoc, ImportStyles, bRtfParagraphStyling)
{
}

// The style maps start with one entry, so style number 0 of a file resolves to id 0 even without a
// style sheet. The starting time supplies the date parts for SetCurrentTime as long as the file
// has not given a full date.
CRtfTranscriptClient::CRtfTranscriptClient(CTranscriptDoc* pDoc, RTF_IMPORT_MODES nMode, int bRtfParagraphStyling)
    : m_nMode(nMode),
      m_pDoc(pDoc),
      m_Styles(pDoc),
      m_posInsert(0, 0, 0),
      m_timeCurrent(1998, 1, 1, 0, 0, 0, -1),
      m_ParaStyleMap(1, 0),
      m_PageStyleMap(1, 0),
      m_CharStyleMap(1, 0),
      m_bRtfParagraphStyling(bRtfParagraphStyling)
{
    // The keyboard layout is read once here, so all steno in this import is parsed with the same
    // layout, even if the setting changes meanwhile.
    CTessalyData settings;
    m_nStenoLayout = static_cast<short>(settings.GetStenoKeyboardLayout());
}

// Reading may stop before the outermost group closes, so the last translation is linked here and
// the states still on the stack are freed. After a normal end FinishLastGroup has already run; the
// second call finds no strokes and no pending link and does nothing.
CRtfTranscriptClient::~CRtfTranscriptClient()
{
    try
    {
        if (m_pDoc)
        {
            FinishLastGroup();
            m_pDoc->UpdateAllViews(nullptr, CTranscriptDoc::HintTextInserted, &m_posInsert);
        }
    }
    catch (...)
    {
        // A destructor reports nothing; what was read stays in the document.
    }
    m_nCharsSinceRefresh = 0;
    while (m_pState)
    {
        // The link to the enclosing state must be taken before the delete, as it is stored in the
        // object being freed.
        CRtfTranscriptClientState* pPrev = m_pState->m_pPrev;
        delete m_pState;
        m_pState = pPrev;
    }
}

RTFTransTblEntry* CRtfTranscriptClient::GetTransTbl()
{
    return Table().data();
}

int CRtfTranscriptClient::GetTransTblEntries()
{
    return static_cast<int>(Table().size());
}

CString CRtfTranscriptClient::GetErrorText(long nCode)
{
    return CRtfParserClient::GetErrorText(nCode);
}

// Without a main window, or when it is not a frame window, the cast gives null and the message is
// dropped.
void CRtfTranscriptClient::SetMessageText()
{
    if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pFrame->SetMessageText(m_strMessage);
}

// --- States ----------------------------------------------------------------------------------------

long CRtfTranscriptClient::PushState()
{
    // Beyond MaxDepth groups are only counted. PopState takes them off this count first, so
    // closing braces stay matched with the real states below. Once the count is above zero,
    // further opening braces add to it too.
    if (m_nPhantomDepth > 0 || m_nDepth >= MaxDepth)
    {
        ++m_nPhantomDepth;
        return 0;
    }
    if (!m_pDoc)
        return 0;
    CRtfTranscriptClientState* pState;
    if (!m_pState)
    {
        pState = new CRtfTranscriptClientState;
        if (!m_pDoc->IsUsingCharPerInch())
            pState->m_Font.SetSpacing(0);
        CTessPageProp& page = pState->m_PageProp;
        // KeepStyles starts from the document's first page style, so the file's margins do not
        // replace it. Otherwise the default margins apply, and ImportStyles also writes them to
        // page style 0, creating it if the document has none.
        if (m_nMode == KeepStyles && m_pDoc->GetNumPageProps() > 0)
        {
            page = m_pDoc->GetPagePropFromID(0);
        }
        else
        {
            page.SetTextTop(m_nDefTopMargin);
            page.SetTextBottom(m_nDefBottomMargin);
            page.SetPageLeftMargin(m_nDefLeftMargin);
            page.SetPageRightMargin(m_nDefRightMargin);
            page.SetPageGutter(m_nDefGutter);
            if (m_nMode == ImportStyles)
            {
                if (m_pDoc->GetNumPageProps() > 0)
                    m_pDoc->SetPageProp(0, page);
                else
                    m_pDoc->AddPageProp(page);
            }
        }
    }
    else
    {
        pState = new CRtfTranscriptClientState(*m_pState);
        // The copy has taken over the enclosing state's own m_pPrev, which points one level too
        // far down, so it is set again here.
        pState->m_pPrev = m_pState;
    }
    m_pState = pState;
    ++m_nDepth;
    return 0;
}

// Closes a group and returns 4 when it was the outermost one, 0 otherwise. A closing brace with no
// open group is ignored.
long CRtfTranscriptClient::PopState()
{
    if (m_nPhantomDepth > 0)
    {
        --m_nPhantomDepth;
        return 0;
    }
    if (!m_pState)
        return 0;
    CRtfTranscriptClientState* pPrev = m_pState->m_pPrev;
    // This must come before the delete, because FinishDocument may style the last paragraph from
    // the settings of the current state.
    if (!pPrev && m_nMode == ImportStyles && m_pDoc)
        FinishDocument();
    delete m_pState;
    m_pState = pPrev;
    --m_nDepth;
    if (!pPrev)
    {
        FinishLastGroup();
        return 4;
    }
    return 0;
}

// The destination belongs to the group's state, so when the group closes, the enclosing group's
// destination applies again without being restored by hand.
void CRtfTranscriptClient::SetDest(int nDest)
{
    if (!Inactive())
        m_pState->m_nDest = nDest;
}

int CRtfTranscriptClient::GetDest()
{
    // Groups past the depth limit have no state of their own; reporting them as ignored keeps
    // their content from being taken for that of the last real group.
    if (m_nPhantomDepth > 0)
        return destIgnored;
    return m_pState ? m_pState->m_nDest : destBody;
}

// --- Resolving ids ---------------------------------------------------------------------------------

unsigned char CRtfTranscriptClient::StateFontID()
{
    if (m_pState->m_byFontID == CTranscriptDoc::NoFont)
    {
        const BYTE id = m_pDoc->AddFont(m_pState->m_Font);
        // A full font table leaves the text in the first font.
        m_pState->m_byFontID = id == CTranscriptDoc::NoFont ? 0 : id;
    }
    return m_pState->m_byFontID;
}

// Gives the page style to use for a page whose present style is nPagesID. KeepStyles hands that id
// straight back, so the caller sees no difference and leaves the page alone. Otherwise -1 means
// the settings changed, and they are added to the document when first needed.
int CRtfTranscriptClient::StatePagePropID(int nPagesID)
{
    if (m_nMode == KeepStyles)
        return nPagesID;
    if (m_pState->m_nPagePropID == -1)
        m_pState->m_nPagePropID = m_pDoc->AddPageProp(m_pState->m_PageProp);
    return m_pState->m_nPagePropID;
}

// Resolves the state's paragraph settings to a style id and keeps it in the state until a setting
// changes. Named settings are matched by name. Unnamed ones, which is what SetPara leaves after a
// change, are matched by content and get a generated name if no style fits.
short CRtfTranscriptClient::StateParaPropID()
{
    if (m_pState->m_nParaPropID != -1)
        return m_pState->m_nParaPropID;
    CTessParaProp& settings = m_pState->m_ParaProp;
    const CString strName = settings.GetName();
    if (!strName.IsEmpty())
    {
        const short id = m_Styles.Find(strName);
        if (id >= 0)
        {
            // On a name match the file's settings replace the document's style when importing
            // styles. In the other modes the document's own definition stands and just its id is
            // used.
            if (m_nMode == ImportStyles)
                m_Styles.Set(id, settings);
            return m_pState->m_nParaPropID = id;
        }
        // A style the document does not have yet joins it under the file's name.
        const short added = m_Styles.Add(settings);
        return m_pState->m_nParaPropID = added >= 0 ? added : 0;
    }
    const short same = m_Styles.FindUnnamed(settings);
    if (same >= 0)
        return m_pState->m_nParaPropID = same;
    // A full style table leaves further formats in the first style.
    settings.SetName(m_Styles.NextUnnamedName());
    const short added = m_Styles.Add(settings);
    return m_pState->m_nParaPropID = added >= 0 ? added : 0;
}

// Applies the state's paragraph style at the insertion point. The RTF variant is used when the
// caller asks for it and the client was created with paragraph styling on; both conditions are
// needed.
void CRtfTranscriptClient::StyleParagraph(bool bRtfCall)
{
    const short id = StateParaPropID();
    if (bRtfCall && m_bRtfParagraphStyling)
        m_pDoc->SetParagraphStyleRTF(m_posInsert, id);
    else
        m_pDoc->SetParagraphStyle(m_posInsert, id, true);
}

void CRtfTranscriptClient::Refresh()
{
    m_pDoc->UpdateAllViews(nullptr, CTranscriptDoc::HintTextInserted, &m_posInsert);
    m_nCharsSinceRefresh = 0;
}

// Keeps two counts: the total, and the characters since the views were last told, which OutputText
// compares with its limit and Refresh sets back to zero.
void CRtfTranscriptClient::CountChars(int n)
{
    m_nCharsOut = Saturate(static_cast<long long>(m_nCharsOut) + n);
    m_nCharsSinceRefresh = Saturate(static_cast<long long>(m_nCharsSinceRefresh) + n);
}

// Ties the strokes of the current group to the text read after them, at the present insertion
// point. The flag is set by whatever inserts text and is cleared here first, so one group is
// linked at most once. Without strokes, or without a line at the insertion point, no link is made.
void CRtfTranscriptClient::LinkPendingGroup()
{
    if (!m_bLinkPending)
        return;
    m_bLinkPending = FALSE;
    if (m_CurrentSteno.GetStrokeCount() == 0 || !m_pDoc->LineExists(m_posInsert))
        return;
    m_pDoc->LineInsertStenoLink(m_posInsert, m_nStenoLinkPos, m_CurrentSteno.GetStrokeCount());
}

void CRtfTranscriptClient::FinishLastGroup()
{
    // The last translation read gets its link too, and the link position moves past its strokes.
    LinkPendingGroup();
    // The link position is the index of the current group's first stroke. With a position of 10
    // and three strokes the next group starts at 13. Emptying the group afterwards keeps a second
    // call from moving the position again.
    m_nStenoLinkPos = Saturate(static_cast<long long>(m_nStenoLinkPos) + m_CurrentSteno.GetStrokeCount());
    m_CurrentSteno.Empty();
}

// Decides what becomes of the empty line that a closing \par leaves at the end. It acts when the
// insertion point is on an empty last line, not the first of its page, and the line above ends
// with the paragraph mark '<'. Otherwise the document stays as it is.
void CRtfTranscriptClient::FinishDocument()
{
    FinishLastGroup();
    CDocPosition pos = m_posInsert;
    if (!m_pDoc->LineExists(pos) || m_pDoc->GetLineTextLength(pos) != 0 || !m_pDoc->IsPosLastLine(pos) ||
        pos.Line() == 0 || !m_pDoc->IsParagraph(pos))
        return;
    CDocPosition prev(pos.Page(), pos.Line() - 1, 0);
    const int len = m_pDoc->GetLineTextLength(prev);
    if (len == 0 || m_pDoc->GetLine(static_cast<const CDocPosition&>(prev))[len - 1].GetChar() != '<')
        return;
    if (!m_bBareParLast)
    {
        // Properties came after the mark: the empty line is the document's last paragraph.
        StyleParagraph(true);
        return;
    }
    // As word processors read it: the final mark closes the last paragraph and opens none.
    const CTessString rest = m_pDoc->CopyLine(pos);
    m_pDoc->DeleteLine(pos);
    prev.Col() = len;
    if (rest.GetLength() > 0)
        m_pDoc->LineInsertString(prev, rest);
    // The old insertion point was on the deleted line, so it must move to the end of the previous
    // one before anything uses it again.
    m_posInsert = prev;
    m_bBareParLast = false;
}

// --- Text ------------------------------------------------------------------------------------------

long CRtfTranscriptClient::OutputText(const char* pszText, bool bAppend)
{
    if (Inactive() || !pszText)
        return 0;
    m_bParagraphLast = FALSE;
    switch (m_pState->m_nDest)
    {
    case destBody:
    case destPunct: {
        const int nPage = m_posInsert.Page();
        const int nPageID = m_pDoc->GetPagePropID(nPage);
        const int nStyle = StatePagePropID(nPageID);
        // The page takes the state's page style when text is put on it, not when the margin word
        // is read. A margin change with no text after it therefore leaves the page unchanged.
        if (nStyle != nPageID)
            m_pDoc->SetPagePropID(nPage, nStyle);
        m_pDoc->InsertPlainText(m_posInsert, pszText, StateFontID());
        StyleParagraph(true);
        // The link is left until the whole translation is in, since its text may arrive in several
        // pieces with formatting between them.
        m_bLinkPending = TRUE;
        m_bBareParLast = false;
        CountChars(static_cast<int>(std::strlen(pszText)));
        // Updating the views for each short run would be slow, so they are told after more than 80
        // characters.
        if (m_nCharsSinceRefresh > 80)
            Refresh();
        break;
    }
    case destColorTbl:
        // Each semicolon closes one colour, built up beforehand by \red, \green and \blue. A table
        // that starts with a bare semicolon gets 0 as its entry 0, which keeps later \cf numbers
        // in step. Colours past MaxColors are dropped, but the accumulator is cleared all the
        // same.
        for (const char* p = pszText; *p; ++p)
        {
            if (*p != ';')
                continue;
            if (static_cast<int>(m_ColorTable.size()) < MaxColors)
                m_ColorTable.push_back(m_dwColor);
            m_dwColor = 0;
        }
        break;
    case destFontTbl:
        if (CRtfFont* pRow = FontRow(m_nFontRow))
        {
            // Clearing the row and copying one byte less than its size leaves a terminating zero
            // even when the name is too long. The closing semicolon stays in the row and is
            // removed when \f picks the font.
            std::memset(pRow->szFaceName, 0, sizeof pRow->szFaceName);
            std::strncpy(pRow->szFaceName, pszText, sizeof pRow->szFaceName - 1);
        }
        break;
    case destStyleSheet:
        // The number must have a slot in the map of its own kind: 0 for paragraph, 1 for page and
        // 2 for character styles. The \s, \ds and \cs cases make that slot before the name arrives
        // here.
        if (m_nStyleNumber < 0 ||
            m_nStyleNumber >= static_cast<int>(m_nStyleKind == 0   ? m_ParaStyleMap.size()
                                               : m_nStyleKind == 1 ? m_PageStyleMap.size()
                                                                   : m_CharStyleMap.size()))
            break;
        if (m_nStyleKind == 0)
        {
            const CString strName = WithoutTrailingSemicolon(pszText);
            // The name comes last in an entry, after its settings. A new name discards the id
            // found so far, so the lookup that follows goes by name. For {\s1\qc Heading;} the
            // centred settings are stored under "Heading" and slot 1 of the map gets that style's
            // id.
            if (m_pState->m_ParaProp.GetName() != strName)
            {
                m_pState->m_ParaProp.SetName(strName);
                m_pState->m_nParaPropID = -1;
            }
            const short id = StateParaPropID();
            m_ParaStyleMap[static_cast<size_t>(m_nStyleNumber)] = static_cast<WORD>(id);
            if (m_nMode == ImportStyles)
            {
                // A state keeps font and paragraph settings apart, so the font of the style sheet
                // entry has to be put into the document's paragraph style separately.
                CTessParaProp prop = m_pDoc->GetParaProp(id);
                prop.SetFontID(StateFontID());
                m_Styles.Set(id, prop);
            }
        }
        else if (m_nStyleKind == 1)
        {
            m_PageStyleMap[static_cast<size_t>(m_nStyleNumber)] = static_cast<WORD>(StatePagePropID(0));
        }
        else
        {
            m_CharStyleMap[static_cast<size_t>(m_nStyleNumber)] = StateFontID();
        }
        break;
    case destSteno: {
        // The order matters: the previous group is linked while its strokes are still held, the
        // position then moves past them, and after that the new strokes replace them.
        LinkPendingGroup();
        m_nStenoLinkPos = Saturate(static_cast<long long>(m_nStenoLinkPos) + m_CurrentSteno.GetStrokeCount());
        m_CurrentSteno.Empty();
        m_CurrentSteno.SetRtf(CString(pszText), m_nStenoLayout);
        const int n = m_CurrentSteno.GetStrokeCount();
        for (int i = 0; i < n; ++i)
        {
            // The strokes of one group share the time last read, so a time must come before the
            // steno it belongs to.
            m_CurrentSteno[i].SetTimeStamp(m_timeCurrent);
            if (bAppend)
                m_pDoc->AppendStroke(m_CurrentSteno[i], -1);
            else
                m_pDoc->InsertStroke(std::clamp(m_nStenoLinkPos + i, 0, m_pDoc->GetNumStrokes()), m_CurrentSteno[i]);
        }
        break;
    }
    case destTime:
        SetCurrentTime(pszText);
        break;
    default:
        break;
    }
    return 0;
}

// Reads a time with one to three colons. The part after the last colon is not used, and missing
// leading parts come from the current time: "10:15:30:12" is 10:15:30, "15:30:12" changes minute
// and second, and "30:12" changes the second alone. Text that gives no valid time leaves
// m_timeCurrent as it was.
void CRtfTranscriptClient::SetCurrentTime(const char* pszText)
{
    if (!pszText)
        return;
    int fields[4] = {0, 0, 0, 0};
    int nColons = 0;
    // White space around the value (a line end written before it, say) is not part of it.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (blank(*pszText))
        ++pszText;
    const char* pszEnd = pszText + std::strlen(pszText);
    while (pszEnd > pszText && blank(pszEnd[-1]))
        --pszEnd;
    for (const char* p = pszText; p < pszEnd; ++p)
    {
        if (*p == ':')
        {
            ++nColons;
            // Stopping at the fourth colon keeps the index inside fields[4]; the count of 4 then
            // makes the value be rejected below.
            if (nColons > 3)
                break;
            continue;
        }
        // A minus sign gives a negative digit, 45 - 48 = -3, so "-5" becomes -3 * 10 + 5 = -25 and
        // the check for negative parts turns the value down.
        fields[nColons] = AddDigit(fields[nColons], static_cast<unsigned char>(*p) - 48);
    }
    const struct tm* pNow = m_timeCurrent.GetLocalTm();
    if (!pNow || nColons < 1 || nColons > 3)
        return;
    int hour = pNow->tm_hour, minute = pNow->tm_min, second;
    const int year = pNow->tm_year + 1900, month = pNow->tm_mon + 1, day = pNow->tm_mday;
    if (nColons == 3)
    {
        hour = fields[0];
        minute = fields[1];
        second = fields[2];
    }
    else if (nColons == 2)
    {
        minute = fields[0];
        second = fields[1];
    }
    else
    {
        second = fields[0];
    }
    // The file's date counts when year, month and day have all been read. Otherwise the date of
    // the current time is kept.
    const bool bDate = m_nYear > 0 && m_nMonth > 0 && m_nDay > 0;
    // Negative parts have no time; a value that cannot be represented leaves the time alone.
    if (hour < 0 || minute < 0 || second < 0)
        return;
    CTime32 t(static_cast<unsigned long>(bDate ? m_nYear : year), static_cast<unsigned long>(bDate ? m_nMonth : month),
              static_cast<unsigned long>(bDate ? m_nDay : day), static_cast<unsigned long>(hour),
              static_cast<unsigned long>(minute), static_cast<unsigned long>(second), -1);
    if (t.GetTime() == -1)
        return;
    // The file's date is that of the first stroke. A time more than half a day earlier than the
    // one before it has passed midnight; a smaller step back is a stroke put in later.
    constexpr long kDay = 24 * 60 * 60;
    // A full date from the file names the first day only, so the midnights already passed are
    // added back before the comparison. Without it the date comes from m_timeCurrent, which has
    // moved on by itself.
    if (bDate)
        t = t + static_cast<LONG>(static_cast<long long>(m_nDaysOn) * kDay);
    // After 23:59:50, a time of 00:00:05 plus half a day is 12:00:05, still earlier, so it is
    // taken as the next day. After 14:00:00, a time of 13:00:00 plus half a day is later, so it
    // stays on the same day. The first time read has nothing to be compared with and is taken as
    // it is.
    if (m_bStrokeTimeRead && static_cast<long long>(t.GetTime()) + kDay / 2 < static_cast<long long>(m_timeCurrent.GetTime()))
    {
        const CTime32 next = t + static_cast<LONG>(kDay);
        if (next.GetTime() == -1)
            return;
        t = next;
        if (bDate)
            ++m_nDaysOn;
    }
    m_timeCurrent = t;
    m_bStrokeTimeRead = true;
}

// --- Special characters and controls ----------------------------------------------------------------

long CRtfTranscriptClient::OutputSpecialChar(int nCode)
{
    if (Inactive() || m_pState->m_nDest != destBody)
        return 0;
    m_bParagraphLast = FALSE;
    char c;
    switch (nCode)
    {
    case chEmdash:
    case chEndash:
    case chNonbreakHyphen:
        c = '-';
        break;
    case chEmspace:
    case chEnspace:
        c = ' ';
        break;
    case chLdblquote:
    case chRdblquote:
        c = '"';
        break;
    case chLquote:
    case chRquote:
        c = '\'';
        break;
    case chHardSpace:
        c = '^';
        break;
    case chTab:
        c = '>';
        break;
    default:
        return 0;
    }
    m_pDoc->InsertChar(m_posInsert, CTessChar(c, StateFontID(), 0));
    m_pDoc->MovePosDownChars(m_posInsert, 1, 1);
    m_bLinkPending = TRUE;
    m_bBareParLast = false;
    CountChars(1);
    return 0;
}

long CRtfTranscriptClient::OutputSpecialControl(int nCode)
{
    if (Inactive() || m_pState->m_nDest != destBody)
        return 0;
    m_bParagraphLast = FALSE;
    // The flag is saved before it is cleared: the page break below needs to know whether the
    // control just before it was a bare \par.
    const bool bAfterBarePar = m_bBareParLast;
    m_bBareParLast = false;
    switch (nCode)
    {
    case ctlPar: {
        // Styled twice on purpose: this call settles the paragraph being closed, and the one after
        // the mark gives the new paragraph the same style.
        StyleParagraph(true);
        Refresh();
        // At the very start of a page begun by a break, \par adds no mark, since the break has
        // already opened that paragraph. So \page\par leaves one empty line at the top of the new
        // page, not two.
        const bool bPageJustBegun =
            m_pDoc->IsPageBreak(m_posInsert.Page()) && m_posInsert.Line() == 0 && m_posInsert.Col() == 0;
        if (!bPageJustBegun)
        {
            m_pDoc->CreateParagraph(m_posInsert, nullptr);
            m_pDoc->MovePosDownChars(m_posInsert, 1, 1);
            m_bBareParLast = true;
            // The mark is text of the translation it was read in.
            m_bLinkPending = TRUE;
        }
        StyleParagraph(true);
        m_strMessage.Format("Page:%d", m_posInsert.Page() + 1);
        SetMessageText();
        CountChars(1);
        m_bParagraphLast = TRUE;
        break;
    }
    case ctlPard:
        // The paragraph so far gets its style before the state is set back to style 0; after the
        // reset its own settings would be gone.
        StyleParagraph(false);
        m_pState->m_nParaPropID = 0;
        m_pState->m_ParaProp = m_pDoc->GetParaProp(0);
        Refresh();
        m_pDoc->CreateParagraph(m_posInsert, nullptr);
        m_pDoc->MovePosDownChars(m_posInsert, 1, 1);
        StyleParagraph(false);
        m_strMessage.Format("Page:%d", m_posInsert.Page() + 1);
        SetMessageText();
        CountChars(1);
        break;
    case ctlSectd:
        // Margins return to the document-wide values kept from \margl and its like, undoing
        // section margins. SetPage resolves nothing here, so the new page gets its style with the
        // first text put on it.
        SetPage(&CTessPageProp::GetTextTop, &CTessPageProp::SetTextTop, m_nDefTopMargin);
        SetPage(&CTessPageProp::GetTextBottom, &CTessPageProp::SetTextBottom, m_nDefBottomMargin);
        SetPage(&CTessPageProp::GetPageLeftMargin, &CTessPageProp::SetPageLeftMargin, m_nDefLeftMargin);
        SetPage(&CTessPageProp::GetPageRightMargin, &CTessPageProp::SetPageRightMargin, m_nDefRightMargin);
        SetPage(&CTessPageProp::GetPageGutter, &CTessPageProp::SetPageGutter, m_nDefGutter);
        [[fallthrough]];
    case ctlPage:
    case ctlSect: {
        Refresh();
        // Right after a paragraph's "\par" the break only starts the page: the line that mark
        // opened goes to the next page. Else the break is the mark, text of its translation.
        if (!bAfterBarePar || !m_pDoc->LineExists(m_posInsert) || m_pDoc->GetLineTextLength(m_posInsert) != 0)
        {
            m_pDoc->CreateParagraph(m_posInsert, nullptr);
            m_pDoc->MovePosDownChars(m_posInsert, 1, 1);
            m_bLinkPending = TRUE;
        }
        StyleParagraph(false);
        // The page is read after the mark is in, since moving past the mark may have put the
        // insertion point on another page.
        const int nPage = m_posInsert.Page();
        while (m_pDoc->GetPageNumLines(nPage) > m_posInsert.Line())
            m_pDoc->DemoteLine(nPage);
        if (nPage + 1 >= m_pDoc->GetNumPages())
            m_pDoc->InsertBlankPage(nPage + 1);
        if (m_pDoc->GetPageNumLines(nPage + 1) == 0)
        {
            CDocPosition first(nPage + 1, 0, 0);
            m_pDoc->InsertBlankLine(first);
        }
        m_posInsert = CDocPosition(nPage + 1, 0, 0);
        m_pDoc->SetPageBreak(nPage + 1, 1);
        break;
    }
    case ctlPlain:
        if (m_pDoc->GetNumFonts() > 0)
        {
            // The font and its id are set as a pair. A copy of font 0 with an old id would give
            // the next text the wrong font.
            m_pState->m_byFontID = 0;
            m_pState->m_Font = m_pDoc->GetFont(0);
        }
        break;
    default:
        break;
    }
    return 0;
}

// --- Properties ------------------------------------------------------------------------------------

template <class T, class Get, class Set>
void CRtfTranscriptClient::SetPage(Get get, Set set, T value)
{
    // An unchanged value returns early, so repeating a setting keeps the id already found. A real
    // change sets the id to -1, and StatePagePropID resolves it when next asked.
    CTessPageProp& p = m_pState->m_PageProp;
    if ((p.*get)() == value)
        return;
    (p.*set)(value);
    m_pState->m_nPagePropID = -1;
}

template <class T, class Get, class Set>
void CRtfTranscriptClient::SetPara(Get get, Set set, T value)
{
    CTessParaProp& p = m_pState->m_ParaProp;
    if ((p.*get)() == value)
        return;
    (p.*set)(value);
    m_pState->m_nParaPropID = -1;
    // Changed settings are no longer the named style. Clearing the name sends StateParaPropID to
    // its unnamed branch; otherwise an indent on one paragraph would, with ImportStyles, rewrite
    // the style for all paragraphs that use it.
    p.SetName("");
}

template <class T, class Get, class Set>
void CRtfTranscriptClient::SetFont(Get get, Set set, T value)
{
    CTessFont& f = m_pState->m_Font;
    if ((f.*get)() == value)
        return;
    (f.*set)(value);
    m_pState->m_byFontID = CTranscriptDoc::NoFont;
}

// Sets a page value that must outlast the group it is read in. As states are copies, a change to
// the top one alone would be lost when the group closes, so the enclosing states are changed as
// well.
void CRtfTranscriptClient::SetPageUp(int (CTessPageProp::*get)() const, void (CTessPageProp::*set)(int), int n)
{
    // A page value out of bounds is ignored, as an unknown word is.
    if (n < -kTessMaxExtent || n > kTessMaxExtent ||
        (set == &CTessPageProp::SetLinesPerPage && (n < 1 || n > kTessMaxPrintLines)))
        return;
    // The walk goes outwards and stops at the first state that already has the value. Each state
    // changed must also lose its cached id, or it would go on using the old page style.
    for (CRtfTranscriptClientState* s = m_pState; s && (s->m_PageProp.*get)() != n; s = s->m_pPrev)
    {
        (s->m_PageProp.*set)(n);
        s->m_nPagePropID = -1;
    }
}

// The pointer is into a vector that PushFontRow may resize, so it must not be kept across that
// call. Null means the number has no row.
CRtfTranscriptClient::CRtfFont* CRtfTranscriptClient::FontRow(int n)
{
    if (n < 0 || n >= static_cast<int>(m_FontTable.size()))
        return nullptr;
    return &m_FontTable[static_cast<size_t>(n)];
}

// Loads a mapped document style into the state, settings and id together. Callers must have
// checked n against the map. An id the document no longer has falls back to style 0, and without
// any styles the state is left alone.
void CRtfTranscriptClient::TakeParaStyle(int n)
{
    const int id = m_ParaStyleMap[static_cast<size_t>(n)];
    const int style = id < m_pDoc->GetNumParaProps() ? id : 0;
    if (m_pDoc->GetNumParaProps() == 0)
        return;
    m_pState->m_nParaPropID = static_cast<short>(style);
    m_pState->m_ParaProp = m_pDoc->GetParaProp(static_cast<short>(style));
}

void CRtfTranscriptClient::TakePageStyle(int n)
{
    const int id = m_PageStyleMap[static_cast<size_t>(n)];
    if (m_pDoc->GetNumPageProps() == 0)
        return;
    const int style = id < m_pDoc->GetNumPageProps() ? id : 0;
    m_pState->m_nPagePropID = style;
    m_pState->m_PageProp = m_pDoc->GetPagePropFromID(style);
}

void CRtfTranscriptClient::TakeCharStyle(int n)
{
    const int id = m_CharStyleMap[static_cast<size_t>(n)];
    // Unlike the paragraph and page versions there is no fallback to 0: an unknown font id leaves
    // the current font in place.
    if (id >= m_pDoc->GetNumFonts())
        return;
    m_pState->m_byFontID = static_cast<unsigned char>(id);
    m_pState->m_Font = m_pDoc->GetFont(static_cast<BYTE>(id));
}

// Selects the font row that the following family, pitch and name apply to. Numbers may come in any
// order: \f7 in an empty table makes rows 0 to 7. A number outside the range leaves the previously
// selected row in place.
void CRtfTranscriptClient::PushFontRow(int n)
{
    if (n < 0 || n >= MaxFonts)
        return;
    if (static_cast<int>(m_FontTable.size()) <= n)
        m_FontTable.resize(static_cast<size_t>(n) + 1);
    m_nFontRow = n;
}

// Applies a control word with number n to the current state, the tables being read or the date.
// Most formatting goes through SetFont, SetPara or SetPage, which record the change and leave the
// lookup of an id to the next text or paragraph.
long CRtfTranscriptClient::OutputProperty(int nCode, int n)
{
    m_bParagraphLast = FALSE;
    if (Inactive())
        return 0;
    // A property after the final \par shows that the empty line it opened is wanted.
    // FinishDocument then styles that line instead of removing it.
    if (m_pState->m_nDest == destBody)
        m_bBareParLast = false;
    const bool bSheet = m_pState->m_nDest == destStyleSheet;
    CRtfFont* pRow = FontRow(m_nFontRow);
    const auto family = [&](int nFamily) {
        if (pRow)
            pRow->nFamily = nFamily;
    };
    // A page extent out of bounds is ignored, as an unknown word is.
    switch (nCode)
    {
    case propMargb: case propMargbsxn: case propMargl: case propMarglsxn: case propMargr: case propMargrsxn:
    case propMargt: case propMargtsxn: case propGutter: case propGuttersxn: case propPgnx: case propPgny:
        if (n < -kTessMaxExtent || n > kTessMaxExtent)
            return 0;
        break;
    default:
        break;
    }
    switch (nCode)
    {
    case propB:
        SetFont(&CTessFont::GetWeight, &CTessFont::SetWeight, n ? 700L : 400L);
        break;
    case propRed:
        // The three parts are merged with OR, which relies on the value being cleared at each
        // semicolon. \red255\green128\blue0 gives 0x0080FF.
        m_dwColor |= static_cast<DWORD>(n & 0xFF);
        break;
    case propGreen:
        m_dwColor |= static_cast<DWORD>(n & 0xFF) << 8;
        break;
    case propBlue:
        m_dwColor |= static_cast<DWORD>(n & 0xFF) << 16;
        break;
    case propCf:
        if (n >= 0 && n < static_cast<int>(m_ColorTable.size()))
            SetFont(&CTessFont::GetTextColor, &CTessFont::SetTextColor, static_cast<COLORREF>(m_ColorTable[static_cast<size_t>(n)]));
        break;
    case propCs:
        if (n < 0 || n > MaxStyles)
            break;
        // Inside the style sheet the number names the entry being defined, so its slot is made and
        // remembered for the name that follows. Elsewhere it applies a style already read, and an
        // unknown number does nothing. \ds and \s work in the same way.
        if (bSheet)
        {
            m_nStyleKind = 2;
            if (static_cast<int>(m_CharStyleMap.size()) <= n)
                m_CharStyleMap.resize(static_cast<size_t>(n) + 1, 0);
            m_nStyleNumber = n;
        }
        else if (n < static_cast<int>(m_CharStyleMap.size()))
        {
            TakeCharStyle(n);
        }
        break;
    case propDa:
    case propDy:
        m_nDay = n;
        break;
    case propMo:
        m_nMonth = n;
        break;
    case propYr:
        // Two-digit years are split at 80: 98 becomes 1998 and 5 becomes 2005. A year above 1900
        // is taken as written.
        m_nYear = n > 1900 ? n : (n <= 80 ? 2000 + n : 1900 + n);
        break;
    case propDs:
        if (n < 0 || n > MaxStyles)
            break;
        if (bSheet)
        {
            m_nStyleKind = 1;
            if (static_cast<int>(m_PageStyleMap.size()) <= n)
                m_PageStyleMap.resize(static_cast<size_t>(n) + 1, 0);
            m_nStyleNumber = n;
        }
        else if (n < static_cast<int>(m_PageStyleMap.size()))
        {
            TakePageStyle(n);
        }
        break;
    case propS:
        if (n < 0 || n > MaxStyles)
            break;
        if (bSheet)
        {
            m_nStyleKind = 0;
            if (static_cast<int>(m_ParaStyleMap.size()) <= n)
                m_ParaStyleMap.resize(static_cast<size_t>(n) + 1, 0);
            m_nStyleNumber = n;
        }
        else if (n < static_cast<int>(m_ParaStyleMap.size()) && m_pDoc->GetNumParaProps() > 0)
        {
            TakeParaStyle(n);
            // The style is given to the paragraph at once, so \s also takes effect when no text
            // follows it in that paragraph.
            if (m_pDoc->LineExists(m_posInsert))
                m_pDoc->SetParagraphStyle(m_posInsert, m_pState->m_nParaPropID, true);
        }
        break;
    case propSbasedon:
        // 222 is the table's default for \sbasedon and stands for no base style. A lower number
        // loads the base entry into the state for later words to change. The base's name comes
        // with it and is replaced when the entry's own name is read.
        if (n < 0 || n >= 222)
            break;
        if (m_nStyleKind == 0 && n < static_cast<int>(m_ParaStyleMap.size()))
            TakeParaStyle(n);
        else if (m_nStyleKind == 1 && n < static_cast<int>(m_PageStyleMap.size()))
            TakePageStyle(n);
        else if (m_nStyleKind == 2 && n < static_cast<int>(m_CharStyleMap.size()))
            TakeCharStyle(n);
        break;
    case propExpndtw:
        SetFont(&CTessFont::GetSpacing, &CTessFont::SetSpacing, static_cast<long>(n));
        break;
    case propFbidi:
    case propFnil:
    case propFtech:
        family(0);
        break;
    case propFdecor:
        family(80);
        break;
    case propFmodern:
        family(48);
        break;
    case propFroman:
        family(16);
        break;
    case propFscript:
        family(64);
        break;
    case propFswiss:
        family(32);
        break;
    case propFprq:
        if (pRow)
            pRow->nPitch = n == 1 || n == 2 ? n : 0;
        break;
    case propF:
        if (m_pState->m_nDest == destFontTbl)
        {
            // This may move the font table in memory, so pRow must not be used after this call.
            PushFontRow(n);
        }
        else if (const CRtfFont* pFont = FontRow(n))
        {
            CString strFace(pFont->szFaceName, static_cast<int>(strnlen(pFont->szFaceName, sizeof pFont->szFaceName)));
            strFace = WithoutTrailingSemicolon(strFace);
            // The family numbers stored above, 16 to 80, pass through the 0x78 mask unchanged.
            // Family, face and pitch are set one by one, and any of them that differs is enough to
            // have the font looked up again.
            SetFont(&CTessFont::GetFamily, &CTessFont::SetFamily, static_cast<BYTE>(pFont->nFamily & 0x78));
            SetFont(&CTessFont::GetFaceName, &CTessFont::SetFaceName, strFace);
            SetFont(&CTessFont::GetPitch, &CTessFont::SetPitch, static_cast<BYTE>(pFont->nPitch & 3));
        }
        break;
    case propFi:
        SetPara(&CTessParaProp::GetFirstLineIndent, &CTessParaProp::SetFirstLineIndent, n);
        break;
    case propFs: {
        // RTF gives the size in half-points and the font height is kept in twentieths of a point,
        // negative: \fs24 is 12 points and gives -240. The result is never positive, whatever the
        // sign of n, and the clamp keeps it within the range of a long.
        const long long h = n > 0 ? -10LL * n : 10LL * n;
        SetFont(&CTessFont::GetHeight, &CTessFont::SetHeight, static_cast<long>(std::clamp<long long>(h, -2000000000LL, 2000000000LL)));
        break;
    }
    case propI:
        SetFont(&CTessFont::GetItalic, &CTessFont::SetItalic, static_cast<BYTE>(n ? 1 : 0));
        break;
    case propLi:
        SetPara(&CTessParaProp::GetLeftMargin, &CTessParaProp::SetLeftMargin, n);
        break;
    case propRi:
        SetPara(&CTessParaProp::GetRightMargin, &CTessParaProp::SetRightMargin, n);
        break;
    case propMargb:
        // A document-wide margin is stored as the default that \sectd returns to and is then
        // applied to the current state like the section word below it. \margbsxn alone leaves the
        // default untouched. The other margins and the gutter follow the same pattern.
        m_nDefBottomMargin = n;
        [[fallthrough]];
    case propMargbsxn:
        SetPage(&CTessPageProp::GetTextBottom, &CTessPageProp::SetTextBottom, n);
        break;
    case propMargl:
        m_nDefLeftMargin = n;
        [[fallthrough]];
    case propMarglsxn:
        SetPage(&CTessPageProp::GetPageLeftMargin, &CTessPageProp::SetPageLeftMargin, n);
        break;
    case propMargr:
        m_nDefRightMargin = n;
        [[fallthrough]];
    case propMargrsxn:
        SetPage(&CTessPageProp::GetPageRightMargin, &CTessPageProp::SetPageRightMargin, n);
        break;
    case propMargt:
        m_nDefTopMargin = n;
        [[fallthrough]];
    case propMargtsxn:
        SetPage(&CTessPageProp::GetTextTop, &CTessPageProp::SetTextTop, n);
        break;
    case propGutter:
        m_nDefGutter = n;
        [[fallthrough]];
    case propGuttersxn:
        SetPage(&CTessPageProp::GetPageGutter, &CTessPageProp::SetPageGutter, n);
        break;
    case propPgnx:
        SetPage(&CTessPageProp::GetPageNumberXPos, &CTessPageProp::SetPageNumberXPos, n);
        break;
    case propPgny:
        SetPage(&CTessPageProp::GetPageNumberYPos, &CTessPageProp::SetPageNumberYPos, n);
        break;
    case propQc:
        SetPara(&CTessParaProp::GetJustify, &CTessParaProp::SetJustify, 1);
        break;
    case propQl:
        SetPara(&CTessParaProp::GetJustify, &CTessParaProp::SetJustify, 0);
        break;
    case propTqc:
        // Applies to the next tab position only and is cleared there, so tabs after that one are
        // taken unscaled.
        m_bCenterTabPending = TRUE;
        break;
    case propTagused:
    case propTx: {
        int nPos = n;
        if (m_bCenterTabPending)
        {
            // A position after \tqc is multiplied by 14.4, so \tx100 becomes 1440. The product is
            // formed in 64 bits and limited to int.
            nPos = Saturate(static_cast<long long>(n) * 144 / 10);
            m_bCenterTabPending = FALSE;
        }
        CTessParaProp& p = m_pState->m_ParaProp;
        // A tab already set changes nothing, so the paragraph keeps its style name and id.
        if (!p.IsTab(nPos))
        {
            p.SetTab(nPos);
            m_pState->m_nParaPropID = -1;
            p.SetName("");
        }
        break;
    }
    case propUl:
    case propUlw:
        SetFont(&CTessFont::GetUnderlineStyle, &CTessFont::SetUnderlineStyle, static_cast<unsigned char>(n ? 1 : 0));
        break;
    case propUld:
        SetFont(&CTessFont::GetUnderlineStyle, &CTessFont::SetUnderlineStyle, static_cast<unsigned char>(n ? 2 : 0));
        break;
    case propUldb:
        SetFont(&CTessFont::GetUnderlineStyle, &CTessFont::SetUnderlineStyle, static_cast<unsigned char>(n ? 3 : 0));
        break;
    case propUlnone:
        SetFont(&CTessFont::GetUnderlineStyle, &CTessFont::SetUnderlineStyle, static_cast<unsigned char>(0));
        break;
    case propStrike:
        SetFont(&CTessFont::GetStrikeOut, &CTessFont::SetStrikeOut, static_cast<BYTE>(n ? 1 : 0));
        break;
    case propCxdouble:
        SetPara(&CTessParaProp::GetSpacing, &CTessParaProp::SetSpacing, 2);
        break;
    case propCxsingle:
        SetPara(&CTessParaProp::GetSpacing, &CTessParaProp::SetSpacing, 1);
        break;
    case propCxlinenum:
        SetPage(&CTessPageProp::GetShowLineNumbers, &CTessPageProp::SetShowLineNumbers, n);
        break;
    case propCxpagenum:
        SetPage(&CTessPageProp::GetShowPageNumbers, &CTessPageProp::SetShowPageNumbers, n);
        break;
    case propCxlinex:
        SetPageUp(&CTessPageProp::GetLineNumberPos, &CTessPageProp::SetLineNumberPos, n);
        break;
    case propCxnoflines:
        SetPageUp(&CTessPageProp::GetLinesPerPage, &CTessPageProp::SetLinesPerPage, n);
        break;
    case propCxtimex:
        SetPageUp(&CTessPageProp::GetTimeStampXPos, &CTessPageProp::SetTimeStampXPos, n);
        break;
    case propCxsnum:
        // Remembers the index of the first stroke that the next \cxsr refers to, so \cxsnum has to
        // come before it.
        m_nStrokeBase = n;
        break;
    case propCxsr: {
        // \cxsr starts a new stroke group just as steno text does: link the old group, move past
        // it, then empty it. If the reference below is rejected, the group stays empty and the
        // text after it gets no link.
        LinkPendingGroup();
        m_nStenoLinkPos = Saturate(static_cast<long long>(m_nStenoLinkPos) + m_CurrentSteno.GetStrokeCount());
        m_CurrentSteno.Empty();
        // The strokes named must already be in the record.
        const int nStrokes = m_pDoc->GetNumStrokes();
        if (m_nStrokeBase < 0 || m_nStrokeBase >= nStrokes || n <= 0)
            break;
        // The count is cut to what the record holds: with 50 strokes, a base of 45 and n of 10,
        // five strokes are taken.
        const int nCount = std::min(n, nStrokes - m_nStrokeBase);
        // All strokes are copied before any is inserted. Inserting at or before the base shifts
        // the strokes behind it, so reading and inserting in one loop would pick up the wrong
        // ones.
        for (int i = 0; i < nCount; ++i)
            m_CurrentSteno.Append(m_pDoc->GetStroke(m_nStrokeBase + i));
        for (int i = 0; i < nCount; ++i)
            m_pDoc->InsertStroke(std::clamp(m_nStenoLinkPos + i, 0, m_pDoc->GetNumStrokes()), m_CurrentSteno[i]);
        break;
    }
    default:
        break;
    }
    return 0;
}
