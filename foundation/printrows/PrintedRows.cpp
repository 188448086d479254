#include "printrows/PrintedRows.h"

#include <algorithm>
#include <climits>

std::vector<TessPrintedRow> TessBreakRows(const std::vector<TessRowChar>& chars,
                                          const std::function<long long(int, int, long long)>& measure,
                                          int nFirstLeft, int nContLeft, int nCutOff, bool bCentred)
{
    const int n = static_cast<int>(chars.size());
    const auto brk = [&](int i) { return chars[static_cast<size_t>(i)].brk; };
    // A row's text ends before its trailing blanks; a hyphen or a slash stays with what it ends.
    const auto trimmed = [&](int from, int to) {
        while (to > from && brk(to - 1) && chars[static_cast<size_t>(to - 1)].ch != '-' &&
               chars[static_cast<size_t>(to - 1)].ch != '/')
            --to;
        return to;
    };
    std::vector<TessPrintedRow> rows;
    int from = 0;
    do
    {
        const bool bFirst = rows.empty();
        const int nLeft = bFirst ? nFirstLeft : nContLeft;
        // The longest start of the rest that fits (one character at least): its length found by
        // doubling, then halving, so that measuring a row costs what the row holds however long
        // the line or its words are.
        int fit = from + 1;
        int over = n + 1;
        for (int k = 2; from + k <= n; k *= 2)
        {
            if (measure(from, from + k, nLeft) > nCutOff)
            {
                over = from + k;
                break;
            }
            fit = from + k;
        }
        for (int lo = fit, hi = std::min(n, over - 1); lo < hi;)
        {
            const int mid = lo + (hi - lo + 1) / 2;
            if (measure(from, mid, nLeft) <= nCutOff)
                lo = fit = mid;
            else
                hi = mid - 1;
        }
        if (fit > n)
            fit = n;
        // The most whole words within it (their trailing breaks go with them); a word longer
        // than the row is broken where the row ends.
        int end = -1;
        for (int e = from; e < n;)
        {
            int next = e;
            while (next < n && !brk(next))
                ++next;
            while (next < n && brk(next))
                ++next;
            if (trimmed(from, next) > fit)
                break;
            end = next;
            e = next;
        }
        if (end < 0)
            end = fit;
        TessPrintedRow row;
        row.nFrom = from;
        row.nTo = std::max(from, end);
        row.nStartX = nLeft;
        if (bCentred)
        {
            // A line on one row is centred as a whole; a row of a longer line without the
            // spaces it ends on.
            const int to = bFirst && row.nTo >= n ? row.nTo : trimmed(from, row.nTo);
            const long long w = measure(from, to, 0);
            row.nStartX = static_cast<int>(std::clamp<long long>(nLeft + (nCutOff - nLeft - w) / 2, INT_MIN, INT_MAX));
        }
        rows.push_back(row);
        from = row.nTo;
    } while (from < n);
    return rows;
}
