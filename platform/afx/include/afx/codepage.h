#pragma once
// Windows-1252, the code page of every CString, against Unicode. The five bytes the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for their C1 code points, so every
// byte round-trips.
#include <string>
#include <string_view>

// The code point of a Windows-1252 byte.
char32_t AfxCodePointOf1252(unsigned char b);
// The Windows-1252 byte of a code point; false when the code page has none.
bool AfxByteOf1252(char32_t u, char& out);
// Windows-1252 text as UTF-8.
std::string AfxUtf8From1252(std::string_view text);
// Appends the UTF-8 form of Windows-1252 text to out (no allocation once out has room).
void AfxAppendUtf8From1252(std::string_view text, std::string& out);
// UTF-8 text as Windows-1252. Each character the code page lacks, and each byte that does not
// belong to a well-formed UTF-8 sequence, becomes cMissing; the result is false when that
// happened.
bool Afx1252FromUtf8(std::string_view text, std::string& out, char cMissing = '?');
