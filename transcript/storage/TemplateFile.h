// The template file (".dtm"): the layout of a transcript without its text. A read takes the
// whole file into a CTemplateContents first, so a damaged file changes no document.
#pragma once

#include "model/TessFont.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TessString.h"
#include "model/TessStringGroup.h"
#include "tran/TranslatorSettings.h"

#include <vector>

// A line group as the template stores it: each line with the document fonts of its runs.
struct CTemplateLineGroup
{
    struct Line
    {
        std::vector<CTessFont> runFonts;
        CTessString line;
    };
    std::vector<Line> lines;
};

struct CTemplateContents
{
    // The version the writer stores and the newest layout a reader takes.
    static constexpr WORD WriteVersion = 220;
    static constexpr short NewestLayout = 6;
    // Bounds of the counts a file may give.
    static constexpr int MaxRuns = 256;
    static constexpr int MaxStyles = 4096;
    static constexpr int MaxGroupLines = 4096;

    WORD nVersion = 0;
    short nLayout = 0;

    int bNumberQuestions = 0;
    DWORD dwStartingNum = 1;
    // Layout 1 and later: each style with its font; layout 0: styles only, and a font table.
    std::vector<CTessParaProp> styles;
    std::vector<CTessFont> styleFonts;
    std::vector<CTessFont> fontTable;
    CTessPageProp pageProp;
    CTessFont lineNumberFont, pageNumberFont, timeStampFont;
    int nPageHeight = 0;
    int nPageWidth = 0;
    CTemplateLineGroup footer;
    CTessStringGroup plainFooter;  // layout 0
    bool bPlainFooter = false;

    bool bReduced = false;
    int reduced[12] = {};  // margins t b l r, crops t b l r, auto-crop page, gutter, gutter type, order
    bool bReducedHeaderFooter = false;
    CTemplateLineGroup reducedHeader, reducedFooter;
    int nReducedHeaderCenter = 1;
    int nReducedFooterCenter = 1;
    bool bUseCPI = false;
    int nUseCPI = 0;
    bool bPitch = false;
    int nUseCPL = 0;
    double dCPI = 9.0;
    double dCPL = 0.0;
    bool bTranslator = false;
    CTranslatorSettings translator;
    bool bIndexPageProp = false;
    CTessPageProp indexPageProp;
    // Layout 0, versions 8 to 45: the style-change texts of styles 0, 3, 1 and 2.
    bool bOldStyleTexts = false;
    CString oldStyleTexts[4];

    // Every distinct font the contents add to a font table.
    std::vector<CTessFont> AllFonts() const;
};

// Reads a whole template. A layout newer than NewestLayout (or the oldest layout 0 without
// bOldestLayout) answers false with only the version and layout read; a short or damaged file
// raises CArchiveException. pageSeed is what the page style record is read into (fields an
// older record lacks keep its values).
bool ReadTemplateContents(CArchive& ar, CTemplateContents& out, const CTessPageProp& pageSeed,
                          bool bOldestLayout = true);

// The run fonts of a line (at most MaxRuns: later runs are stored in the last one's font) and
// their application to a line read back.
std::vector<BYTE> TemplateRunIDs(CTessString& line);
void ApplyTemplateRunIDs(CTessString& line, const std::vector<BYTE>& ids);
