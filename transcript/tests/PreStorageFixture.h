// Test helper: pre-storage transcript archives assembled field by field.
#pragma once

#include "StoredBytes.h"
#include "tran/TranslatorSettings.h"

#include "afx.h"

#include <string>
#include <vector>

// A pre-storage transcript archive, field by field:
//   title                 archive string
//   level, version        u16, i16
//   pages                 i32 n; per page: line group, i32 page break, i32 page style, and two
//                         more i32 at level 5 and below
//   paragraph styles      i32 n; per style: archive string name, 5 x i32, font byte, i32 tabs
//   page styles, fonts    i32 n each (none here)
//   reserved              i32
//   permissions           u16
//   page height, width    i32, i32
//   steno record          i32 n; per stroke u32 keys, i32 time (these levels store no flags)
//   last steno link       i32
//   headers               i32 n; per header a line group, then i32 id from level 8
//   footers               below level 6: i32 n line groups; from level 6: one line group
//   reserved              3 x i32
//   translator settings   CTranslatorSettings archive record
//   last edit position    3 x i32 (page, line, column), from level 6
//   style-change texts    4 archive strings, levels 8 to 45
//   reserved              i32
//   reduced print         12 x i32, version 2 and above
// A line group is an i32 line count, then per line i32 slots, i32 text length, u32 paragraph
// and two bytes (character, font) per slot, the line form of these levels.
struct PreStorage
{
    using Groups = std::vector<std::vector<std::string>>;
    PreStorage(int l, int v, Groups h = {}, Groups f = {}) : level(l), version(v), headers(h), footers(f) {}

    int level;
    int version;
    Groups headers;
    Groups footers;  // below level 6: every group; else the first
    std::vector<std::string> pages = {"FIRST PAGE", "SECOND PAGE"};
    int nParaStyles = 4;
    std::vector<std::string> styleTexts = {"A.", "Q.", "COLLOQUY", "BY"};

    static void Group(CArchive& ar, const std::vector<std::string>& lines)
    {
        ar << static_cast<int>(lines.size());
        for (const std::string& text : lines)
        {
            ar << static_cast<int>(text.size()) << static_cast<int>(text.size()) << DWORD(0);
            for (char c : text)
                ar << c << BYTE(0);
        }
    }

    Bytes Build() const
    {
        return WriteToArchive([&](CArchive& ar) {
            ar << CString("Transcript") << static_cast<WORD>(level) << static_cast<short>(version);
            ar << static_cast<int>(pages.size());
            for (const std::string& p : pages)
            {
                Group(ar, {p});
                ar << 1 << 0;
                if (level <= 5)
                    ar << 0 << 0;
            }
            ar << nParaStyles;
            for (int i = 0; i < nParaStyles; ++i)
            {
                // Name, first-line indent, left and right margins, spacing, justification,
                // font byte, tab count: the style record before it carried its texts.
                ar << CString(("Style" + std::to_string(i)).c_str()) << 0 << 100 * i << 0 << 1 << 0 << BYTE(0)
                   << 0;
            }
            ar << 0 << 0;                              // page styles, fonts
            ar << 0 << WORD(0x0102) << 15840 << 12240;  // reserved, permissions, height, width
            ar << 2;
            for (DWORD keys : {0x11u, 0x22u})
                ar << keys << static_cast<int>(1700000000 + keys);
            ar << 1;
            ar << static_cast<int>(headers.size());
            for (size_t i = 0; i < headers.size(); ++i)
            {
                Group(ar, headers[i]);
                if (level >= 8)
                    ar << static_cast<int>(40 + i);
            }
            if (level < 6)
            {
                ar << static_cast<int>(footers.size());
                for (const auto& f : footers)
                    Group(ar, f);
            }
            else
                Group(ar, footers.empty() ? std::vector<std::string>{} : footers[0]);
            ar << 0 << 0 << 0;
            CTranslatorSettings settings;
            settings.m_strText = "translator";
            settings.Serialize(ar, level);
            if (level >= 6)
                ar << 1 << 0 << 3;
            if (level >= 8 && level <= 45)
                for (const std::string& s : styleTexts)
                    ar << CString(s.c_str());
            ar << 0;
            if (version >= 2)
                for (int i = 0; i < 12; ++i)
                    ar << 500 + i;
        });
    }
};
