#pragma once
// The theory view: the lesson's strokes paired with their translations and the instructor's
// comments (the pane "Steno"). This part holds the state the frame sets and toggles.
#include "TranscriptRawStenoView.h"

class CCorvanaStenoView : public CTranscriptRawStenoView
{
    DECLARE_DYNCREATE(CCorvanaStenoView)
public:
    CCorvanaStenoView();
    ~CCorvanaStenoView() override;

    // Instructor mode.
    void SetAdminMode(int bAdmin) { m_bAdminMode = bAdmin; }
    int IsAdminMode() const { return m_bAdminMode; }
    // Whether translations are shown beside the strokes (set by the frame when it shows the view).
    void SetShowTranslations(int bShow) { m_bShowTranslations = bShow; }
    int GetShowTranslations() const { return m_bShowTranslations; }

    // The export notices; each toggle writes both to "StenoWindow".
    int GetShowExportMessage() const { return m_bShowExportMessage; }
    int GetPlayExportSound() const { return m_bPlayExportSound; }
    void ToggleShowExportMessage();
    void TogglePlayExportSound();
    // Opens the lessons folder with the desktop's file manager.
    void OpenExportFolder();

protected:
    void SaveExportFlags();

    int m_bAdminMode = 0;
    int m_bShowTranslations = 1;
    int m_bShowExportMessage = 1;
    int m_bPlayExportSound = 1;
};
