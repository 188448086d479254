#include "SampleLesson.h"

#include "StenoShape.h"
#include "layout/PageFit.h"
#include "steno/Steno.h"
#include "storage/CorvanaDoc.h"

namespace {

class CSampleDoc : public CCorvanaDoc
{
public:
    CSampleDoc() { m_bAutoDelete = FALSE; }
};

std::vector<CString> Words(const CString& text)
{
    std::vector<CString> out;
    CString word;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == ' ') {
            if (!word.IsEmpty())
                out.push_back(word);
            word.Empty();
        } else {
            word += text[i];
        }
    }
    if (!word.IsEmpty())
        out.push_back(word);
    return out;
}

// The letters of a word, without its punctuation, for its outline.
CString Letters(const CString& word)
{
    CString out;
    for (int i = 0; i < word.GetLength(); ++i) {
        const char c = word[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'')
            out += c;
    }
    return out;
}

}  // namespace

BOOL WriteSampleLesson(const CString& strPath, const std::vector<CString>& paragraphs,
                       const SampleLessonOptions& options)
{
    CSampleDoc doc;
    if (!doc.DoNewDocument(0))
        return FALSE;
    LONG time = options.nStartTime;
    UINT elapsedMs = 0;
    bool first = true;
    for (const CString& paragraph : paragraphs) {
        if (!first)
            doc.AppendNewParagraph(static_cast<short>(2), 0);
        first = false;
        for (const CString& word : Words(paragraph)) {
            const CString letters = Letters(word);
            CSteno steno(StenoShapeOf(letters.IsEmpty() ? CString("A") : letters), 0);
            for (int i = 0; i < steno.GetStrokeCount(); ++i) {
                CStroke stroke = steno[i];
                elapsedMs += options.nStrokeMilliseconds;
                time = options.nStartTime + static_cast<LONG>(elapsedMs / 1000);
                stroke.SetTimeStamp(CTime32(time));
                stroke.SetElapsed(options.nStrokeMilliseconds);
                doc.AppendStroke(stroke, doc.GetNumRawStrokes());
                doc.AppendRawStroke(stroke, doc.GetNumStrokes() - 1);
            }
            doc.AppendTranSourceLink(steno.GetStrokeCount());
            CString text = word + " ";
            doc.AppendText(text, 0);
            doc.AppendStenoInfo(steno, CTranFlags(0));
        }
    }
    // A lesson is written in pages of its page style, as it prints.
    TessFitPagesToStyles(&doc);
    return doc.SaveCorvanaStorage(strPath, 220, 220) ? TRUE : FALSE;
}

std::vector<CString> SampleLessonParagraphs()
{
    return {
        "Welcome to the first lesson of the theory course.",
        "Listen to the reading, then write it on your writer.",
        "Each word of this lesson has its strokes beside it.",
        "Press V to see them in the theory pane.",
        "Write slowly and evenly at first.",
        "Speed comes with practice, and accuracy comes first.",
        "When you are ready, open the next lesson of the series.",
    };
}
