// The arithmetic of the user watermark, shared by the printed sheet and the schematic page.
#pragma once

#include "afxwin.h"

// The grey of a shade (0 very dark .. 4 very light): ((shade + 2) * 32) & 0xFF in each channel.
COLORREF TessWatermarkGrey(int nShade);
// The watermark font: "Arial", a cell height of (size + 1) * (nWidth / 20) logical units, and
// turned to 308 degrees for the diagonal orientation 3.
LOGFONT TessWatermarkLogFont(int nSize, int nOrientation, int nWidth);
// Where the text of extent sizeText goes on a sheet whose corners are rectSheet (logical units,
// y upwards: top above bottom): orientations 0 top, 1 middle, 2 bottom third, 3 diagonal.
CRect TessWatermarkRect(int nOrientation, const CRect& rectSheet, CSize sizeText);
