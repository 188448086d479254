#pragma once
// A reader's view of the paragraph styles of the document it fills: the styles by folded name,
// the "RTF Style nnn" styles by format, and the next free "RTF Style nnn" name, so that each
// paragraph format met costs one lookup however many styles the document holds. The index is
// taken from the document on first use; from then on the reader changes the styles only
// through it.
#include "model/TessParaProp.h"

#include "afx.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class CTranscriptDoc;

class CParaStyleIndex
{
public:
    // The most styles a document holds (style ids are 16 bits).
    static constexpr int kMaxStyles = 32767;

    explicit CParaStyleIndex(CTranscriptDoc* pDoc) : m_pDoc(pDoc) {}

    // The first style of the name (case and outer blanks aside), or -1.
    short Find(const CString& strName);
    // The first style named "RTF Style..." with the settings of prop (its name aside), or -1.
    short FindUnnamed(const CTessParaProp& prop);
    // As CTranscriptDoc::AddParaProp: the first style of the name takes the settings, or the
    // style joins the document. -1 when the document holds kMaxStyles styles already.
    short Add(const CTessParaProp& prop);
    // As CTranscriptDoc::SetParaProp.
    void Set(short nID, const CTessParaProp& prop);
    // "RTF Style nnn" with the smallest nnn (from 001) no style has.
    CString NextUnnamedName();

    // The key under which style names compare.
    static std::string Fold(const CString& strName);

private:
    void Build();
    void EnterFormat(short nID, const CTessParaProp& prop);
    static std::size_t FormatHash(const CTessParaProp& prop);
    static bool IsUnnamed(const CString& strName);

    CTranscriptDoc* m_pDoc;
    bool m_bBuilt = false;
    std::unordered_map<std::string, short> m_byName;
    // Ids (ascending) of the "RTF Style" styles by a hash of their settings; each is checked in
    // full, so a collision or a style changed since costs a comparison, never a wrong answer.
    std::unordered_map<std::size_t, std::vector<short>> m_byFormat;
    int m_nNextUnnamed = 1;
};
