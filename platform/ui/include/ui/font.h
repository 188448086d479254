#pragma once
// LOGFONT: its 60-byte stored form and its Qt font.
#include "afx.h"
#include "afx/geometry.h"

#include <QFont>

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

constexpr UINT LOGFONT_STORED_SIZE = 60;

// Little-endian stored form, byte for byte (the face name's 32 bytes are kept as they are).
void AfxLogFontToBytes(const LOGFONT& lf, BYTE out[LOGFONT_STORED_SIZE]);
// FALSE (lf untouched) unless exactly 60 bytes are given.
BOOL AfxLogFontFromBytes(const BYTE* pData, UINT nSize, LOGFONT& lf);

// The Qt font of a LOGFONT whose height is in device pixels: a negative height is the
// character (em) height, a positive one the cell height, 0 the default size.
QFont AfxQFontFromLogFont(const LOGFONT& lf);
// The LOGFONT of a Qt font (height as a negative pixel character height at nDpi).
LOGFONT AfxLogFontFromQFont(const QFont& font, int nDpi = 96);
// The installed face that stands in for a face of the dialog templates and stored fonts:
// metric twins from fonts-liberation ("MS Sans Serif", "Arial" -> "Liberation Sans", "Times New
// Roman" -> "Liberation Serif", "Courier New" -> "Liberation Mono"), DejaVu where none exists.
// Other faces are returned as they are.
CString AfxInstalledFontFace(const CString& strFace);
// The font of a dialog template: the face above at nPointSize points of the screen.
QFont AfxDialogQFont(const CString& strFace, int nPointSize);
// Dialog base units of a font in pixels: the average width over A-Z a-z and the height.
CSize AfxDialogBaseUnits(const QFont& font);
// Face name as text.
CString AfxLogFontFaceName(const LOGFONT& lf);
void AfxSetLogFontFaceName(LOGFONT& lf, LPCTSTR lpszFace);
