#pragma once
// Lays a transcript out into the pages its page styles allow: a page with more print lines than
// twice its style's lines per page passes the lines that do not fit to new pages of their own
// after it (the same style, no page break), so a page never holds more than it can print.
#include <functional>

class CTranscriptDoc;
class CDocPosition;

// The number of pages added. Nothing changes in a document whose pages fit; the modified flag
// is left alone. A line takes the half lines of its paragraph's spacing, or the number rowsOf
// gives (a line that continues over further printed rows takes its spacing for each row).
int TessFitPagesToStyles(CTranscriptDoc* pDoc, const std::function<int(const CDocPosition&)>& rowsOf = nullptr);
