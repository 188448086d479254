#pragma once
// Names as a server sends them, against names as this program shows and stores them
// (Windows-1252, like every CString).
#include <string>
#include <string_view>

namespace nsFTP {

// A name from a listing as shown and stored: read as UTF-8 when it is well-formed UTF-8, else as
// Windows-1252 bytes. False, with the reason in strWhy, when it holds a control character or a
// character that reorders the text around it, or a character that Windows-1252 cannot hold.
bool DecodeServerName(std::string_view raw, std::string& strName, std::string& strWhy);

// The name for a message (Windows-1252): what can be shown as it is; a letter Windows-1252
// lacks as "?" (AFX_PATH_MARKER, as names read from the file system show it); a control or
// reordering character escaped as \xNN (a byte) or \u{NNNN} (a character).
std::string ShowServerName(std::string_view raw);

}  // namespace nsFTP
