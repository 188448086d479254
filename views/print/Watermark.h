// The arithmetic of the user watermark, shared by the printed sheet and the schematic page.
#pragma once

#include "afxwin.h"

// The grey of a shade (0 very dark .. 4 very light): ((shade + 2) * 32) & 0xFF in each channel.
COLORREF TessWatermarkGrey(int nShade);
// The watermark font: "Arial", a cell height of (size + 1) * (nWidth / 20) logical units, and
// turned to 308 degrees for the diagonal orientation 3.
LOGFONT TessWatermarkLogFont(int nSize, int nOrientation, int nWidth);
// The cell height, nHeight at most, at which a text of extent sizeText (measured at nHeight)
// fits in the room (logical units) with a twentieth of it to spare on each side: along the
// slope for the diagonal, across a third of the room for the others.
LONG TessWatermarkFitHeight(int nOrientation, LONG nHeight, CSize sizeText, CSize sizeRoom);
// lf made smaller where strText in it would not fit the room (TessWatermarkFitHeight): measured
// on pDC at its size, made smaller in proportion, measured again.
LOGFONT TessWatermarkFittedFont(CDC* pDC, const CString& strText, LOGFONT lf, int nOrientation, CSize sizeRoom);
// Where the text of extent sizeText goes on a sheet whose corners are rectSheet (logical units,
// y upwards: top above bottom): orientations 0 top, 1 middle, 2 bottom third, 3 diagonal.
CRect TessWatermarkRect(int nOrientation, const CRect& rectSheet, CSize sizeText);
