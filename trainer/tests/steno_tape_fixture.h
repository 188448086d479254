#pragma once
// Tape views of the tests: a transcript document of known strokes and the views on it, drawn
// into a recording context; a spy view that records the hints it is sent.
#include <gtest/gtest.h>

#include "StenoWindowLinkHints.h"
#include "TranscriptRawStenoView.h"
#include "TranscriptStenoView.h"
#include "model/TranscriptDoc.h"
#include "stroke/Stroke.h"
#include "ui/dc.h"

#include <QApplication>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tape {

// A stroke from its steno text in the normal layout.
inline CStroke Stroke(const char* text)
{
    CStroke s;
    CString t(text);
    s.SetString(t, 0);
    return s;
}

// Strokes on both tracks: each raw stroke of state 1 produced the next steno stroke; other
// states have no steno stroke of their own unless linked is set.
struct RawSpec
{
    const char* steno;
    int state = 1;
};

inline void FillTracks(CTranscriptDoc& doc, const std::vector<RawSpec>& raws)
{
    LONG t = 1700000000;
    for (const RawSpec& r : raws) {
        CStroke s = Stroke(r.steno);
        s.SetTimeStamp(CTime32(t++));
        if (r.state == 1) {
            doc.AppendStroke(s, -1);
            doc.AppendRawStroke(s, doc.GetNumStrokes() - 1);
        } else {
            doc.AppendRawStroke(s, -1);
            doc.SetRawStenoState(doc.GetNumRawStrokes() - 1, static_cast<CDocTranInfo::STROKESTATE>(r.state));
        }
    }
}

// Every raw stroke linked to its own steno stroke, then given the state (hidden states keep
// their steno stroke, as after a cut).
inline void FillLinkedTracks(CTranscriptDoc& doc, const std::vector<int>& states)
{
    const char* keys[] = {"KAT", "TKOG", "SAT", "PHAT", "HAT", "RAT", "PWAT", "TPAT"};
    for (size_t i = 0; i < states.size(); ++i) {
        CStroke s = Stroke(keys[i % 8]);
        s.SetTimeStamp(CTime32(static_cast<LONG>(1700000000 + i)));
        doc.AppendStroke(s, -1);
        doc.AppendRawStroke(s, doc.GetNumStrokes() - 1);
        doc.SetRawStenoState(static_cast<int>(i), static_cast<CDocTranInfo::STROKESTATE>(states[i]));
    }
}

// Records every hint with its link object.
class CSpyView : public CView
{
public:
    struct Hint
    {
        LPARAM hint;
        int first = -2, last = -2, current = -2;
        CView* sender;
    };
    void OnDraw(CDC*) override {}
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override
    {
        Hint h{lHint, -2, -2, -2, pSender};
        if (auto* e = dynamic_cast<CHintUpdateEditWindowLink*>(pHint)) {
            h.first = e->m_nFirst;
            h.last = e->m_nLast;
            h.current = e->m_nCurrent;
        }
        m_hints.push_back(h);
    }
    std::vector<Hint> m_hints;
};

// Creates a view of the class on the document as a window of its own, w x h pixels.
template <class View>
View* MakeView(CTranscriptDoc& doc, int w = 300, int h = 600)
{
    auto* view = new View;  // deletes itself with its window
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    if (!view->Create(nullptr, "Tape", WS_VISIBLE, CRect(0, 0, w, h), nullptr, AFX_IDW_PANE_FIRST, &context)) {
        ADD_FAILURE() << "view not created";
        return nullptr;
    }
    view->GetWidget()->resize(w, h);
    QApplication::processEvents();
    return view;
}

// What one paint of the view draws.
inline std::vector<CDrawOp> Paint(CView* view)
{
    CRecordingDC dc;
    view->OnPrepareDC(&dc);
    view->OnDraw(&dc);
    return dc.m_ops;
}

// The single-key texts drawn, by line (logical y, top first): column -> key, with x the column's
// left edge 5 + k x width.
inline std::vector<std::map<int, char>> KeyLines(const std::vector<CDrawOp>& ops, int nCharWidth)
{
    std::map<int, std::map<int, char>, std::greater<int>> byY;
    for (const CDrawOp& op : ops) {
        if (op.kind != CDrawOp::Text || op.text.GetLength() != 1 || op.logical.left < 5)
            continue;
        const int x = op.logical.left - 5;
        if (x % nCharWidth != 0)
            continue;
        byY[op.logical.top][x / nCharWidth] = op.text[0];
    }
    std::vector<std::map<int, char>> lines;
    for (auto& [y, keys] : byY)
        lines.push_back(keys);
    return lines;
}

// The keys of a spaced text by column.
inline std::map<int, char> Columns(const CString& spaced)
{
    std::map<int, char> out;
    for (int k = 0; k < spaced.GetLength(); ++k)
        if (spaced[k] != ' ')
            out[k] = spaced[k];
    return out;
}

inline std::vector<CString> Texts(const std::vector<CDrawOp>& ops)
{
    std::vector<CString> out;
    for (const CDrawOp& op : ops)
        if (op.kind == CDrawOp::Text)
            out.push_back(op.text);
    return out;
}

inline bool Drew(const std::vector<CDrawOp>& ops, const char* text)
{
    for (const CDrawOp& op : ops)
        if (op.kind == CDrawOp::Text && op.text == text)
            return true;
    return false;
}

}  // namespace tape
