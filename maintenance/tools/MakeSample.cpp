// Writes the sample dictionary that a new user sees when Glossarist starts without one: the
// entries of a small word list, each with an outline in the steno shape, written through the
// dictionary library. glossarist-sample <dictionary> [word list]; an existing file is kept.
#include "StenoShape.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"

#include <cstdio>
#include <vector>

namespace {

// A small deterministic sequence, so the sample is the same on every machine.
unsigned g_seed = 20240517u;
unsigned Next() {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) & 0xFFFFFFu;
}

CTranFlags FlagsOf(const CString& codes) {
    CTranFlags flags;
    if (codes == "P") flags.SetPrefix(1);
    if (codes == "S") flags.SetSuffix(1);
    if (codes == "C") flags.SetCapitalizeNext(1);
    if (codes == "Pr") flags.SetProperName(1);
    return flags;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: glossarist-sample <dictionary.dct> [word list]\n");
        return 2;
    }
    const CString path = AfxPathFromFs(argv[1]);
    const CString list = argc > 2 ? AfxPathFromFs(argv[2]) : CString(GLOSS_SAMPLE_WORDS);
    if (AfxFileExists(path)) {
        std::fprintf(stderr, "%s exists; it is kept as it is.\n", argv[1]);
        return 0;
    }
    std::vector<BYTE> bytes;
    CString error;
    if (!AfxReadWholeFile(list, bytes, &error)) {
        std::fprintf(stderr, "Cannot read the word list: %s\n", error.GetString());
        return 1;
    }
    const CString text(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    CDictionary dictionary;
    long held = 0;
    try {
        dictionary.Create(path);
        CDictRecord* rs = dictionary.OpenDictRecord(dbOpenTable);
        dictionary.m_pWorkspace->BeginTrans();
        int start = 0;
        const CTime32 base(2016, 1, 4, 9, 0, 0, -1);
        while (start < text.GetLength()) {
            int end = text.Find('\n', start);
            if (end < 0) end = text.GetLength();
            CString line = text.Mid(start, end - start);
            start = end + 1;
            line.TrimRight("\r");
            if (line.IsEmpty() || line[0] == '#') continue;
            const int tab = line.Find('\t');
            const CString english = tab < 0 ? line : line.Left(tab);
            const CString codes = tab < 0 ? CString() : line.Mid(tab + 1);
            CSteno steno(StenoShapeOf(english), 0);
            // An outline already taken gets the asterisk in its last stroke, as writers do to
            // tell two words apart; a second clash becomes a conflict.
            if (rs->FindSteno(steno) == srchExact && steno.GetStrokeCount() > 0) {
                CSteno starred;
                CString last = steno[steno.GetStrokeCount() - 1].GetStrSpaced(0);
                last.SetAt(11, '*');  // the asterisk's column of "@#STKPWHRAO*EUFRPBLGTSDZ"
                starred = steno;
                starred.RemoveTail(1);
                starred.Append(CStroke(last, 0));
                if (rs->FindSteno(starred) != srchExact) steno = starred;
            }
            const CTime32 created = base + static_cast<LONG>(Next() % (8 * 365)) * 86400;
            const CTime32 modified = created + static_cast<LONG>(Next() % 400) * 86400;
            const int count = static_cast<int>(Next() % 60);
            const CTime32 translated = count > 0 ? modified + static_cast<LONG>(Next() % 90) * 86400 : CTime32(-1);
            // A word whose outline stays taken joins that entry (as a conflict choice when its text
            // differs) and adds none; the report counts what the file holds.
            rs->AddEntry(steno, english, FlagsOf(codes), modified, dupConflict, count, created, translated);
        }
        dictionary.m_pWorkspace->CommitTrans();
        held = rs->CDaoRecordset::GetRecordCount();
        dictionary.CloseDictRecord(rs);
        dictionary.Close();
    } catch (const CDaoException& e) {
        std::fprintf(stderr, "Cannot write %s: %s\n", argv[1], e.GetErrorMessage().GetString());
        return 1;
    }
    std::printf("Wrote %ld entries to %s\n", held, argv[1]);
    return 0;
}
