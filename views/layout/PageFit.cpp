#include "PageFit.h"

#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TranscriptDoc.h"

#include <algorithm>
#include <vector>

int TessFitPagesToStyles(CTranscriptDoc* pDoc, const std::function<int(const CDocPosition&)>& rowsOf)
{
    if (pDoc == nullptr)
        return 0;
    int nAdded = 0;
    std::vector<int> rows;
    for (int p = 0; p < pDoc->GetNumPages(); ++p)
    {
        const int nLimit = 2 * std::max(1, pDoc->GetPageProp(p).GetLinesPerPage());
        const int nLines = pDoc->GetPageNumLines(p);
        rows.assign(static_cast<size_t>(std::max(0, nLines)), 0);
        long long nTotal = 0;
        for (int l = 0; l < nLines; ++l)
        {
            CDocPosition pos(p, l, 0);
            const int nSpacing = std::max(1, pDoc->GetLineSpacing(pos));
            rows[static_cast<size_t>(l)] = rowsOf ? std::max(nSpacing, rowsOf(pos)) : nSpacing;
            nTotal += rows[static_cast<size_t>(l)];
        }
        if (nTotal <= nLimit)
            continue;
        // Where each following page starts: a line that would pass the limit opens one, except
        // that a double-spaced last line may take the limit's one spare half line.
        std::vector<int> starts;
        int nUsed = 0;
        for (int l = 0; l < nLines; ++l)
        {
            const int nSpacing = rows[static_cast<size_t>(l)];
            const bool bFits = nUsed + nSpacing <= nLimit || (nUsed + nSpacing == nLimit + 1 && nSpacing == 2);
            if (nUsed > 0 && !bFits)
            {
                starts.push_back(l);
                nUsed = 0;
            }
            nUsed += nSpacing;
        }
        // The last group first, each into a new page right after p, so every move is short.
        int nEnd = nLines;
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        {
            pDoc->InsertBlankPage(p + 1);
            pDoc->SetPageBreak(p + 1, 0);
            for (int n = nEnd - *it; n > 0; --n)
                pDoc->DemoteLine(p);
            nEnd = *it;
            ++nAdded;
        }
        p += static_cast<int>(starts.size());
    }
    return nAdded;
}
