/*
 * Copies a line and walks the copy's iterator, turning characters into records of code, font and
 * break flag until a command or null character ends the walk.
 */
#include "layout/PrintedRows.h"

#include "model/TessString.h"

#include <algorithm>

std::vector<TessRowChar> TessRowChars(const CTessString& source)
{
    CTessString line = source;
    std::vector<TessRowChar> chars;
    chars.reserve(static_cast<size_t>(std::max(0, line.GetTextLength())));
    line.ResetIterator();
    CTessChar c;
    int nCmd = -1;
    for (;;)
    {
        line.GetNextCharOrCommand(c, nCmd, 0);
        if (c.IsCommand() || c.GetChar() == 0)
            break;
        chars.push_back({c.GetChar(), c.GetFontID(), c.IsBreakChar() != 0});
    }
    return chars;
}
