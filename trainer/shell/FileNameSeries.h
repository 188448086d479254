#pragma once
// Lesson file names in series order: the stem ignoring case, then the number just before the
// extension by its value ("Lesson 9" before "Lesson 10"), then the extension.
#include "afx/collections.h"

// The parts of a name: the extension from the last "." on, the decimal digits that end just
// before it, and the prefix before those; a name without "." gives three empty parts.
void SplitFileNameSeries(const CString& strName, CString& strPrefix, CString& strNumber, CString& strExtension);
// Pads the shorter number on the left with "0" to the longer one's length.
void PadNumbers(CString& strA, CString& strB);
// Negative, 0 or positive as a sorts before, with or after b.
int CompareFileNameSeries(const CString& a, const CString& b);

class CSortableFileNameSeriesArray : public CStringArray
{
public:
    // Appends the bare name of every file the wildcard path finds, as the finder gives them.
    void AddMatchingFiles(LPCTSTR lpszWildcardPath);
    // Series order. A stable merge sort: every name is kept once and the sort ends whatever the
    // comparison says of names that do not compare consistently (a stem numbered in some names
    // and lettered in others); names the comparison keeps apart come out in its order.
    void Sort();
    // The first name equal to the argument ignoring case; -1 when none.
    int FindNoCase(const CString& strName) const;
};
