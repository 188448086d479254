#pragma once
// "Add Entry": adds an entry (or rewrites the current one) with its flags, up to nine
// ending-tag entries, the misstroke variants of eight shadow/drop strokes and a copy in a
// history dictionary; with the translation editing aids, the spelling check, the options and
// the translation history.
#include "afxwin.h"
#include "chordpad/Chordpad.h"
#include "dialogs/AddEntryOptions.h"
#include "steno/Steno.h"
#include "textrules/KRComboBox.h"
#include "textrules/StringRules.h"
#include "tran/TranFlags.h"
#include "ui/occ.h"

class CDictRecord;
class CKREntriesList;

class CAddEntryDlg : public CDialog {
public:
    CAddEntryDlg(bool bAdd, CWnd* pParent, CDictRecord* pDict, CAddEntryAutoComplete* pOptions = nullptr,
                 CDictRecord* pHistory = nullptr);
    ~CAddEntryDlg() override;

    CSteno GetSteno() const { return m_Steno; }
    void SetSteno(CSteno steno);
    // The dialog's own exchange: the flag check boxes around the framework's.
    int UpdateData(BOOL bSave);

    // The nine ending tags, in the order of the tag table.
    enum ETag : int { tagG, tagS, tagZ, tagD, tagR, tagGS, tagRS, tagGZ, tagRZ, tagCount };
    // The outline of a tag entry: the keys of the tag added to the last stroke (-S or -Z by
    // the translation for GS and RS).
    static CSteno TaggedOutline(CSteno steno, int nTag, const CString& strTranslation);

    CSteno m_ShownSteno;
    short m_nStenoLayout = 0;
    CTranFlags m_Flags;
    CString m_strStartingText;
    int m_bStartingText = 1;
    int m_bShowStartingText = 0;
    CKRComboBox m_cbTranslation;
    int m_bTagG = 0;
    CString m_strTagG;
    int m_bTagS = 0;
    CString m_strTagS;
    CString m_strTagD;
    int m_bTagD = 0;
    int m_bTagZ = 0;
    CString m_strTagZ;
    int m_bTagR = 0;
    CString m_strTagR;
    CString m_strSteno;
    int m_nScope = -1;
    CString m_strTranslation;
    int m_bAttachLetters = 0, m_bAttachNumbers = 0, m_bCapNext = 0, m_bDoubleLast = 0;
    int m_bOrEnding = 0, m_bPrefix = 0, m_bSuffix = 0, m_bProperName = 0;
    int m_bTagRS = 0, m_bTagRZ = 0;
    CString m_strTagGS, m_strTagGZ, m_strTagRS, m_strTagRZ;
    int m_bTagGS = 0, m_bTagGZ = 0;
    CString m_strShadow1, m_strShadow2, m_strShadow3, m_strShadow4, m_strShadow5;
    CChordpad m_ctlShadow1, m_ctlShadow2, m_ctlShadow3, m_ctlShadow4, m_ctlShadow5;
    CChordpad m_ctlSteno;
    CChordpad m_ctlShadow6;
    CString m_strShadow6;
    CChordpad m_ctlShadow7;
    CString m_strShadow7;
    CChordpad m_ctlShadow8;
    CString m_strShadow8;
    int m_bSpellCheck = 0;
    int m_bAddToHistory = 1;
    int m_nShadowDupAction = 2;
    bool m_bAdd;
    COleVariant m_varBookmark;
    CFont m_font;
    int m_bStenoPreset = 0;
    HWND m_hPrevForeground = nullptr;
    CStringRules m_rules;
    CDictRecord* m_pDict;
    CDictRecord* m_pHistory;
    CSteno m_Steno;
    CSteno m_Shadows;
    CKREntriesList* m_pEntriesList = nullptr;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    CAddEntryAutoComplete* m_pOptions = nullptr;
    int m_bOwnOptions = 0;
    int m_bTyping = 0;
    CStatic m_lblSpelling;

    // Handlers (public so that a program's key and menu routing and its tests reach them).
    void OnOK() override;
    void OnBtnAddAndClear();
    void OnBnClickedOptions();
    void OnCheckTagG() { OnCheckTag(tagG); }
    void OnCheckTagS() { OnCheckTag(tagS); }
    void OnCheckTagZ() { OnCheckTag(tagZ); }
    void OnCheckTagD() { OnCheckTag(tagD); }
    void OnCheckTagR() { OnCheckTag(tagR); }
    void OnCheckTagGS() { OnCheckTag(tagGS); }
    void OnCheckTagRS() { OnCheckTag(tagRS); }
    void OnCheckTagGZ() { OnCheckTag(tagGZ); }
    void OnCheckTagRZ() { OnCheckTag(tagRZ); }
    void OnUpdateEditTranslation();
    void OnFlagOrEnding();
    void OnSetfocusEditTagG() { OnSetFocusTag(tagG); }
    void OnSetfocusEditTagS() { OnSetFocusTag(tagS); }
    void OnSetfocusEditTagZ() { OnSetFocusTag(tagZ); }
    void OnSetfocusEditTagD() { OnSetFocusTag(tagD); }
    void OnSetfocusEditTagR() { OnSetFocusTag(tagR); }
    void OnSetFocusEditTagGS() { OnSetFocusTag(tagGS); }
    void OnSetFocusEditTagRS() { OnSetFocusTag(tagRS); }
    void OnSetFocusEditTagGZ() { OnSetFocusTag(tagGZ); }
    void OnSetFocusEditTagRZ() { OnSetFocusTag(tagRZ); }
    void OnKillfocusEditTagAll();
    void OnKillFocusChordpadCtrl();
    void OnBtnEditconflict();
    void OnButtonEditList();
    void OnButtonQEntry();
    void OnButtonSpellCheck();
    void OnButtonDicts() { DoChangeDict(); }
    void OnButtonSpeakers() { DoSpeakerList(); }
    void OnEditChangeTran();
    void OnSpecialChar();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();

    // Editing aids and the spelling check.
    void GetTranEditSel(int& nStart, int& nEnd);
    void InsertAnswer() { InsertMarker("{A}"); }
    void InsertBy() { InsertMarker("{P BY}"); }
    void InsertParen() { InsertMarker("{P Paren}"); }
    void InsertQuestion() { InsertMarker("{Q}"); }
    void InsertQuickEntry(CString strText);
    void MakeBold() { Wrap("{b}"); }
    void MakeColloquy();
    void MakeItalic() { Wrap("{i}"); }
    void MakeSubscript() { Wrap("{B}"); }
    void MakeSuperscript() { Wrap("{S}"); }
    void MakeUnderline() { Wrap("{U}"); }
    int SpellCheck();
    void ReadHistory();
    void SaveHistory();
    void ReplaceVowel(char c);
    CString GetPlainTranslation() const;
    void RemoveWhitespaceBeforeJotterComment();
    virtual int IsValidMisstrokes();

    // The tag members of a tag.
    int& TagCheck(int nTag);
    CString& TagText(int nTag);

    virtual void OnPaint() override;
    virtual int AddEntries();
    virtual void DoChangeDict() {}
    virtual void DoSpeakerList() {}

protected:
    // The twin of the separate shadows window builds on this one (template, layout flags).
    CAddEntryDlg(UINT nIDTemplate, bool bTwin, bool bAdd, CWnd* pParent, CDictRecord* pDict,
                 CAddEntryAutoComplete* pOptions, CDictRecord* pHistory);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDestroy() override;
    virtual void AddMisstrokeEntry(CSteno steno, CSteno shadows);
    // Ends the twin's differences: the shadow texts as eight strokes.
    void RebuildShadows();
    void RestorePos();
    void SavePos();

    void OnCheckTag(int nTag);
    void OnSetFocusTag(int nTag);
    void InsertMarker(const char* pszMarker);
    void Wrap(const char* pszMarker);
    BOOL IsTranslationFocus() const;
    void SetTranSel(int nStart, int nEnd);
    void CloseTranslationList();
    void ShowPopupMenu(CPoint point);
    // Keys of the translation aids; TRUE when consumed.
    BOOL HandleKey(UINT nVirtKey, BOOL bShift, BOOL bCtrl);
    void ClearForNextEntry();

    bool m_bTwin = false;
    bool m_bInEditChange = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
