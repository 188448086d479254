/*
 * Splits file names into stem, number and extension, orders them by those parts, and sorts an
 * array of names gathered from a folder. Sort asks CompareFileNameSeries about pairs of names;
 * that splits both, pads their numbers to one length and compares part by part. AddMatchingFiles
 * appends without ordering, so Sort has to follow it.
 */
#include "FileNameSeries.h"

#include "afx/filefind.h"

#include <algorithm>
#include <vector>

void SplitFileNameSeries(const CString& strName, CString& strPrefix, CString& strNumber, CString& strExtension)
{
    strPrefix.Empty();
    strNumber.Empty();
    strExtension.Empty();
    const int dot = strName.ReverseFind('.');
    if (dot < 0)
        return;
    strExtension = strName.Mid(dot);
    // Walks back from the dot over the digits: "Lesson 10.wav" gives the prefix "Lesson ", the
    // number "10" and the extension ".wav".
    int start = dot;
    while (start > 0 && strName[start - 1] >= '0' && strName[start - 1] <= '9')
        --start;
    strNumber = strName.Mid(start, dot - start);
    strPrefix = strName.Left(start);
}

// Digits of equal length sort as text in the order of their values, so long numbers compare
// without overflow: "9" against "10" becomes "09".
void PadNumbers(CString& strA, CString& strB)
{
    while (strA.GetLength() < strB.GetLength())
        strA = "0" + strA;
    while (strB.GetLength() < strA.GetLength())
        strB = "0" + strB;
}

int CompareFileNameSeries(const CString& a, const CString& b)
{
    CString prefixA, numberA, extA, prefixB, numberB, extB;
    SplitFileNameSeries(a, prefixA, numberA, extA);
    SplitFileNameSeries(b, prefixB, numberB, extB);
    // The number is a part of its own only when both names have one. Otherwise the digits go back
    // to the stem, and "Lesson.wav" comes before "Lesson2.wav" by text.
    if (numberA.IsEmpty() || numberB.IsEmpty()) {
        prefixA += numberA;
        prefixB += numberB;
        numberA.Empty();
        numberB.Empty();
    }
    if (const int c = prefixA.CompareNoCase(prefixB); c != 0)
        return c;
    PadNumbers(numberA, numberB);
    if (const int c = numberA.Compare(numberB); c != 0)
        return c;
    return extA.CompareNoCase(extB);
}

void CSortableFileNameSeriesArray::AddMatchingFiles(LPCTSTR lpszWildcardPath)
{
    CFileFind finder;
    BOOL more = finder.FindFile(lpszWildcardPath);
    while (more) {
        // FindNextFile fetches the current file and tells whether another follows, so the name is
        // still added when it returns FALSE.
        more = finder.FindNextFile();
        if (finder.IsDots())
            continue;
        Add(finder.GetFileName());
    }
}

void CSortableFileNameSeriesArray::Sort()
{
    const int n = static_cast<int>(GetSize());
    if (n < 2)
        return;
    std::vector<CString> from(static_cast<size_t>(n)), to(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        from[static_cast<size_t>(i)] = GetAt(i);
    // Bottom-up: runs of width 1, 2, 4 ... merged pairwise; each step only moves names, so the
    // count and the termination do not depend on what the comparison answers.
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            // Clipped to n: with 5 names and width 2 the step at lo 4 has mid 5 and hi 5, so its
            // right run is empty and the lone name is just copied.
            const int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            int i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Ties and "after" take the left run first: stable.
                if (CompareFileNameSeries(from[static_cast<size_t>(j)], from[static_cast<size_t>(i)]) < 0)
                    to[static_cast<size_t>(k++)] = from[static_cast<size_t>(j++)];
                else
                    to[static_cast<size_t>(k++)] = from[static_cast<size_t>(i++)];
            }
            while (i < mid)
                to[static_cast<size_t>(k++)] = from[static_cast<size_t>(i++)];
            while (j < hi)
                to[static_cast<size_t>(k++)] = from[static_cast<size_t>(j++)];
        }
        from.swap(to);
    }
    for (int i = 0; i < n; ++i)
        SetAt(i, from[static_cast<size_t>(i)]);
}

int CSortableFileNameSeriesArray::FindNoCase(const CString& strName) const
{
    for (int i = 0; i < static_cast<int>(GetSize()); ++i)
        if (GetAt(i).CompareNoCase(strName) == 0)
            return i;
    return -1;
}
