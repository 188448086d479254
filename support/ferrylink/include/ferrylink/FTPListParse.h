#pragma once
// The listing parser of the kit: one line of a LIST reply in the Unix ("ls -l") or MS-DOS
// style becomes a file-status record.
#include "ferrylink/FTPDataTypes.h"

#include <cstdint>
#include <string>

namespace nsFTP {

class CFTPListParse {
public:
    // now: the time against which a Unix date without a year is placed (within the last year).
    explicit CFTPListParse(std::int64_t now = 0);
    // Resets the record and fills it from the line; false (record reset) when the line is not a
    // file entry ("total 12", blank lines, anything of another format). One line end ("\r\n",
    // "\n" or "\r") is taken off the line first; any other carriage return stays in the name.
    bool Parse(CFTPFileStatus& ftpFileStatus, const std::string& strLineToParse) const;

private:
    bool ParseUnix(CFTPFileStatus& status, const std::string& line) const;
    bool ParseMsDos(CFTPFileStatus& status, const std::string& line) const;
    std::int64_t m_now;
};

}  // namespace nsFTP
