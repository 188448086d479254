#pragma once
// Copy To / Move To Another Dictionary: the dialog that chooses the entries by one of eleven
// kinds, and the commands that carry them into another dictionary.
#include "afxwin.h"
#include "chordpad/Chordpad.h"

#include <vector>

class CGlossaristView;

class CCopyMoveDlg : public CDialog {
public:
    // The selection kinds in radio-button order.
    enum Kind {
        kindSelected = 0,
        kindMarked,
        kindContaining,
        kindBriefs,
        kindPartialSteno,
        kindAnySteno,
        kindWords,
        kindTranCount,
        kindFlags,
        kindMultiStroke,
        kindNoVowels,
        kindCount
    };
    enum WordMatch { wordBegin = 0, wordContain, wordWhole, wordEnd };
    enum CountCompare { countLess = 0, countLessEqual, countEqual, countGreaterEqual, countGreater };
    enum StrokeMatch { strokeEnd = 0, strokeContain };
    enum VowelPosition { vowelsSingle = 0, vowelsSecond, vowelsSecondThird };
    enum BriefCompare { briefLonger = 0, briefEqual };

    // nMode 1 copies, 0 moves.
    CCopyMoveDlg(int nMode, CWnd* pParent);

    // The option controls that kind enables.
    static const std::vector<int>& ControlsOfKind(int nKind);
    // OK is enabled for this kind and these check boxes.
    BOOL CanAccept() const;

    int m_nKind = kindSelected;
    int m_bConflicts = 0;
    int m_bNumbers = 0;
    int m_bPhrases = 0;
    int m_bProperNames = 0;
    int m_nLetterCount = 8;
    CString m_strPartialSteno;
    CString m_strAnySteno;
    CString m_strWordText;
    int m_nCountCompare = countGreaterEqual;
    int m_nCountValue = 0;
    int m_bMaintainCounts = 1;
    int m_bPrefix = 0;
    int m_bSuffix = 0;
    int m_nWordMatch = wordContain;
    int m_nStrokeMatch = strokeEnd;
    CString m_strStroke;
    int m_nVowelPosition = vowelsSingle;
    int m_nBriefCompare = briefLonger;
    int m_bOpenOnCompletion = 0;
    int m_nMode;
    // The layout of the outline controls.
    short m_nStenoLayout = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnKindClicked();
    void OnContainsClicked();
    DECLARE_MESSAGE_MAP()

private:
    // Enables the chosen kind's controls, disables the others', and sets OK.
    void ShowKind(int nKind);
    void UpdateOk();
    int CheckedKind();

    CChordpad m_ctlPartialSteno;
    CChordpad m_ctlAnySteno;
    CChordpad m_ctlStroke;
};

// The two commands (Edit menu) on the view's open dictionary.
void GlossaristCopyToDictionary(CGlossaristView& view);
void GlossaristMoveToDictionary(CGlossaristView& view);
