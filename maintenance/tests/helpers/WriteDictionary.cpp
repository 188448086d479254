// A second program writing to a dictionary: opens the file named by its argument through the
// dictionary library, writes "ready", then for each line of its standard input
//   add OUTLINE TEXT     adds the entry (replacing one of the same outline)
//   edit OUTLINE TEXT    gives the entry of that outline the text
// writes "done" or "failed: " and the reason, until its standard input ends.
#include "database/DictRecord.h"
#include "database/Dictionary.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    CDictionary dictionary;
    CDictRecord* rs = nullptr;
    try {
        dictionary.Open(argv[1]);
        rs = dictionary.OpenDictRecord(dbOpenTable);
    } catch (const CDaoException&) {
        return 1;
    }
    rs->m_bThrowWriteErrors = TRUE;
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos) {
            std::cout << "failed: no command" << std::endl;
            continue;
        }
        const std::string what = line.substr(0, a), outline = line.substr(a + 1, b - a - 1), text = line.substr(b + 1);
        const CSteno steno(CString(outline.c_str()), 0);
        try {
            bool done = false;
            if (what == "add") {
                const CTime32 now = CTime32::GetTickCount();
                done = rs->AddEntry(steno, text.c_str(), CTranFlags(0), now, dupReplace, 0, now) != 0;
            } else if (what == "edit" && rs->FindSteno(steno) == srchExact) {
                rs->Edit();
                rs->SetEnglish(text.c_str());
                rs->Update();
                done = true;
            }
            std::cout << (done ? "done" : "failed: not written") << std::endl;
        } catch (const CDaoException& e) {
            std::cout << "failed: " << e.GetErrorMessage().GetString() << std::endl;
        }
    }
    dictionary.CloseDictRecord(rs);
    dictionary.Close();
    return 0;
}
