/*
 * Builds a display text from the set flags in the table's order, not bit order: prefix and proper
 * name together give "P Pr".
 */
#include "tran/TranFlags.h"

CString CTranFlags::GetStrDisplay() const {
    static const struct {
        unsigned short mask;
        const char* code;
    } codes[] = {
        {flagPrefix, "P "},       {flagSuffix, "S "},       {flagCapitalizeNext, "C "},
        {flagAttachLetters, "L "}, {flagAttachNumbers, "N "}, {flagDoubleLast, "D "},
        {flagOrEnding, "Or"},     {flagProperName, "Pr"},
    };
    CString text;
    for (const auto& c : codes)
        if (Get(c.mask)) text += c.code;
    return text;
}
