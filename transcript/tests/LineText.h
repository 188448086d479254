// Test helpers: build lines from a compact text and describe them back.
// "a[S5]b" is 'a', a command S with parameter 5, then 'b'.
#pragma once

#include "model/TessString.h"

#include <string>

// The font applies to plain characters only. A '[' must be followed by a letter, a number and ']';
// std::stol throws if the number is missing.
inline CTessString MakeLine(const std::string& spec, unsigned char font = 0)
{
    CTessString line;
    for (size_t i = 0; i < spec.size(); ++i)
    {
        if (spec[i] == '[')
        {
            const size_t close = spec.find(']', i);
            const char letter = spec[i + 1];
            // In "a[S5]b" the bracket is at 1 and close is 4, so one character is taken from 3:
            // "5".
            const long param = std::stol(spec.substr(i + 2, close - i - 2));
            line.AppendCommand(letter, param);
            i = close;
        }
        else
            line.Append(CTessChar(spec[i], font, 0));
    }
    return line;
}

inline std::string Describe(const CTessString& line)
{
    std::string out;
    // Iterating moves a position kept in the line, so a copy is walked and the caller's line stays
    // const.
    CTessString copy(line);
    copy.ResetIterator();
    CTessChar c;
    int cmd = -1;
    while (true)
    {
        const int isCmd = copy.GetNextCharOrCommand(c, cmd, 1);
        if (isCmd)
        {
            out += '[';
            out += static_cast<char>(c.GetFontID());
            out += std::to_string(copy.GetCommandParam(cmd));
            out += ']';
            continue;
        }
        // A command character returned without the command flag marks the end of the line.
        if (c.IsCommand())
            break;
        out += c.GetChar();
    }
    return out;
}
