#pragma once
// Lessons written from pieces of text and their strokes, and the program started on them with
// the lessons folder set to the test's own folder.
#include "wren_fixture.h"

#include "settings/TessalyData.h"
#include "steno/Steno.h"
#include "storage/CorvanaDoc.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wren {

// One text link of a lesson: the text before the link command and the strokes it came from.
// A stroke written "~X" is a raw stroke with no steno stroke (taken back); "!X" a raw stroke
// that is then hidden as cut (state 4).
struct Piece
{
    const char* text;
    std::vector<const char*> strokes;
};

class LessonDoc : public CCorvanaDoc
{
public:
    LessonDoc() { m_bAutoDelete = FALSE; }
};

// Writes a lesson of the pieces; with bSource each link's text is opened by a source link.
inline bool WriteLesson(const std::string& path, const std::vector<Piece>& pieces, bool bSource = true,
                 const std::vector<std::pair<int, const char*>>& comments = {},
                 const std::function<void(CCorvanaDoc&)>& change = nullptr)
{
    LessonDoc doc;
    if (!doc.DoNewDocument(0))
        return false;
    std::vector<int> hidden;
    LONG t = 1700000000;
    for (const Piece& p : pieces) {
        CSteno steno;
        for (const char* s : p.strokes) {
            const bool noSteno = s[0] == '~';
            const bool cut = s[0] == '!';
            CStroke stroke(CString(noSteno || cut ? s + 1 : s), 0);
            stroke.SetTimeStamp(CTime32(++t));
            stroke.SetElapsed(400);
            if (noSteno) {
                doc.AppendRawStroke(stroke, -1);
                continue;
            }
            if (cut)
                hidden.push_back(doc.GetNumRawStrokes());
            doc.AppendStroke(stroke, doc.GetNumRawStrokes());
            doc.AppendRawStroke(stroke, doc.GetNumStrokes() - 1);
            steno.Append(stroke);
        }
        if (bSource)
            doc.AppendTranSourceLink(steno.GetStrokeCount());
        CString text(p.text);
        doc.AppendText(text, 0);
        doc.AppendStenoInfo(steno, CTranFlags(0));
    }
    for (int i : hidden)
        doc.SetRawStenoState(i, static_cast<CDocTranInfo::STROKESTATE>(4));
    for (const auto& [i, c] : comments) {
        CDocTranInfo info = doc.GetRawTranInfo(i);
        info.SetComment(c);
        doc.SetRawTranInfo(i, info);
    }
    if (change)
        change(doc);
    return doc.SaveCorvanaStorage(path.c_str(), 220, 220) != 0;
}

// up,down,"translation" of every raw stroke.
inline std::string Pairing(CCorvanaStenoView* v)
{
    std::string s;
    CTranscriptDoc* doc = v->GetDocument();
    for (int i = 0; i < doc->GetNumRawStrokes(); ++i) {
        CDocTranInfo r = doc->GetRawTranInfo(i);
        s += std::to_string(r.GetLinkedUp()) + "," + std::to_string(r.GetLinkedDown()) + ",\"" +
             r.GetTranslation().GetString() + "\" ";
    }
    return s;
}

class TheoryTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        CTessalyData(0x2001F).SetWrenfieldTranscriptDir(m_dir.c_str());
    }
    bool Open(const std::vector<Piece>& pieces, bool bSource = true,
              const std::vector<std::pair<int, const char*>>& comments = {}, const char* name = "Lesson 1.cvx")
    {
        m_lesson = Path(name);
        if (!WriteLesson(m_lesson, pieces, bSource, comments))
            return false;
        return Start({m_lesson});
    }
    CCorvanaStenoView* view() const { return frame()->GetTheoryView(); }
    std::string m_lesson;
};

}  // namespace wren
