#pragma once
// Lays a transcript out into the pages its page styles allow: a page with more print lines than
// twice its style's lines per page passes the lines that do not fit to new pages of their own
// after it (the same style, no page break), so a page never holds more than it can print.
class CTranscriptDoc;

// The number of pages added. Nothing changes in a document whose pages fit; the modified flag
// is left alone.
int TessFitPagesToStyles(CTranscriptDoc* pDoc);
