#pragma once
// File > Export ASCII, Export to Clipboard and Export RTF: every entry of the open dictionary in
// the list's order, as comma-separated text, as clipboard text or as an RTF/CRE dictionary.
#include "afx.h"

class CDictRecord;
class CGlossaristView;

// One line of the ASCII export for the current entry: the translation and the outline (Normal
// layout) in double quotes, a double quote inside a field doubled, a single quote before an
// outline that begins with "-", then ",count" when asked; CR LF at the end.
CString GlossaristAsciiLine(CDictRecord& rs, BOOL bTranCount);
// One line of the clipboard export: outline (clipboard form in the layout) " __ " translation, or
// the other way round with nOrder 1; a line feed at the end.
CString GlossaristClipboardLine(CDictRecord& rs, int nOrder, short nLayout);

void GlossaristOnExportAscii(CGlossaristView& view);
void GlossaristOnExportClipboard(CGlossaristView& view);
void GlossaristOnExportRtf(CGlossaristView& view);
