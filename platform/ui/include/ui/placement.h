#pragma once
// Window positions kept in the application profile, restored only inside the virtual screen.
#include "ui/wnd.h"

constexpr UINT WINDOWPLACEMENT_STORED_SIZE = 44;

// The 44-byte little-endian stored form of a placement record.
void AfxPlacementToBytes(const WINDOWPLACEMENT& wp, BYTE out[WINDOWPLACEMENT_STORED_SIZE]);
// FALSE (wp untouched) unless exactly 44 bytes are given.
BOOL AfxPlacementFromBytes(const BYTE* pData, UINT nSize, WINDOWPLACEMENT& wp);

// Reads the integers keyX and keyY (default -1) of the profile section; when both are 0 or more
// and the window moved there with its current size ends left of the right edge and above the
// bottom edge of the virtual screen, moves it there. TRUE when it moved.
BOOL AfxRestoreWindowPosition(CWnd* pWnd, LPCTSTR lpszSection, LPCTSTR lpszKeyX, LPCTSTR lpszKeyY);
// Writes the window's left and top as keyX and keyY.
BOOL AfxSaveWindowPosition(CWnd* pWnd, LPCTSTR lpszSection, LPCTSTR lpszKeyX, LPCTSTR lpszKeyY);
// Reads "Left", "Top", "Right", "Bottom" (defaults: the window's current rectangle), pulls the
// rectangle inside the virtual screen (AfxClampToVirtualScreen) and applies it.
void AfxRestoreWindowRect(CWnd* pWnd, LPCTSTR lpszSection);
// Writes the window's rectangle as "Left", "Top", "Right", "Bottom".
BOOL AfxSaveWindowRect(CWnd* pWnd, LPCTSTR lpszSection);
