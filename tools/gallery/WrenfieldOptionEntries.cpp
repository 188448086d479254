// The trainer's option dialogs, the Audio Volume dialog on a fake sound card, the port options,
// the exhibit list and the glossary.
#include "Gallery.h"

#include "AudioOptionDlg.h"
#include "DormantDlgs.h"
#include "GlossaryDlg.h"
#include "OptionDlgs.h"
#include "audio/volume.h"
#include "audio/wavebackend.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "model/TranscriptDoc.h"
#include "serial/PortsList.h"
#include "settings/TessalyData.h"

#include "afx/path.h"

namespace {

using tessgallery::CCamera;

// The trailing () runs the lambda on the spot, so the macro still gets one expression although the
// dialog needs its members filled before DoModal.
TESS_GALLERY_MODAL("wrenfield-options", [] {
    CTonelockOptionsDlg2 dlg;
    dlg.m_nStartup = 1;
    dlg.m_nRepeatTime = 3;
    dlg.m_strPauseStroke = "STPH";
    dlg.DoModal();
}());

TESS_GALLERY_MODAL("wrenfield-steno-settings", [] {
    CStenoFontSizeDlg dlg(nullptr);
    dlg.m_work.strFace = "Courier New";
    dlg.m_work.bBold = 1;
    dlg.m_work.nSpacingPos = 20;
    // The array size and the bound of the loop below are both 9, so a change to one needs the
    // other.
    const COLORREF colors[9] = {RGB(0, 0, 0),       RGB(0, 0, 160),   RGB(127, 127, 127), RGB(127, 127, 127), RGB(0, 110, 0),
                                RGB(150, 0, 150),   RGB(170, 80, 0),  RGB(192, 220, 243), RGB(127, 255, 127)};
    for (int i = 0; i < 9; ++i)
        dlg.m_work.crColor[i] = colors[i];
    // The copy comes after the colours are filled in, so the dialog opens with its working and
    // committed settings equal.
    dlg.m_committed = dlg.m_work;
    dlg.DoModal();
}());

TESS_GALLERY_MODAL("wrenfield-save-steno", CSaveOptionsDlg().DoModal());

// A mixer that works and a sound card with two inputs, so nothing real is opened.
class CGalleryMixer : public tessaudio::IVolumeBackend
{
    // Keeps the level in memory and reports success for both calls: after SetLevel(0.5f), GetLevel
    // gives 0.5 back.
    struct Control : tessaudio::IVolumeControl
    {
        explicit Control(float l) : level(l) {}
        float level;
        bool GetLevel(float& l) override { l = level; return true; }
        bool SetLevel(float l) override { level = l; return true; }
    };

public:
    // Playback gets the speaker at 0.7 and any other endpoint the microphone at 0.45. Every call
    // hands out the same shared Control, so a level set through one handle is seen through the
    // next. The error argument is left untouched because opening can't fail here.
    std::shared_ptr<tessaudio::IVolumeControl> Open(tessaudio::VolumeEndpoint e, int&) override
    {
        return e == tessaudio::VolumeEndpoint::Playback ? m_speaker : m_microphone;
    }
    std::shared_ptr<Control> m_speaker = std::make_shared<Control>(0.7f);
    std::shared_ptr<Control> m_microphone = std::make_shared<Control>(0.45f);
};

TESS_GALLERY_ENTRY("wrenfield-audio-volume", [](CCamera& camera) {
    CGalleryMixer mixer;
    // Each scope is declared after the backend it is given, so on the way out the scope ends first
    // and never outlasts its backend. Keep this order.
    tessaudio::CVolumeBackendScope mixerScope(mixer);
    tessaudio::CFakeWaveBackend card(1, 2);
    card.SetSignal(300.0, 1500);
    tessaudio::CWaveBackendScope cardScope(card);
    // The second callback ticks the fake card by hand and then has Qt process its pending events,
    // so events posted by the tick are handled too.
    camera.Modal([] { CAudioOptionDlg().DoModal(); }, [&](QWidget*) {
        card.Tick();
        QApplication::processEvents();
    });
});

// No mixer answers: the sliders are off and the page explains why, above the buttons.
class CNoMixer : public tessaudio::IVolumeBackend
{
public:
    // The endpoint is ignored, so playback and recording fail alike, with a null handle and a
    // negative errno value.
    std::shared_ptr<tessaudio::IVolumeControl> Open(tessaudio::VolumeEndpoint, int& error) override
    {
        error = -19;  // ENODEV
        return nullptr;
    }
};

TESS_GALLERY_ENTRY("wrenfield-audio-volume-no-mixer", [](CCamera& camera) {
    CNoMixer mixer;
    tessaudio::CVolumeBackendScope mixerScope(mixer);
    // A fake card is still installed, so the mixer is the one thing missing in this picture.
    tessaudio::CFakeWaveBackend card(1, 1);
    tessaudio::CWaveBackendScope cardScope(card);
    camera.Modal([] { CAudioOptionDlg().DoModal(); });
});

struct GalleryPorts : ISerialPortEnumerator
{
    // The assignment replaces whatever the caller's vector held. The names skip COM2, so the list
    // shows ports that don't simply count up.
    BOOL QueryDosDeviceNames(std::vector<CString>& names) override
    {
        names = {"COM1", "COM3", "COM4"};
        return TRUE;
    }
};

TESS_GALLERY_ENTRY("wrenfield-port-options", [](CCamera& camera) {
    GalleryPorts ports;
    // The enumerator is registered by the address of a local, so it has to be unset before this
    // function ends. Both dialogs must run between the two calls, and any new early return needs
    // the reset as well.
    AfxSetSerialPortEnumerator(&ports);
    camera.Modal([] { CViewerPortOptionsDlg().DoModal(); });
    camera.Modal([] { CDocSyncOptionsDlg().DoModal(); }, {}, "doc-sync");
    AfxSetSerialPortEnumerator(nullptr);
});

TESS_GALLERY_ENTRY("wrenfield-exhibits", [](CCamera& camera) {
    CTranscriptDoc doc;
    // The document lives on the stack, so it must not delete itself when it is closed.
    doc.m_bAutoDelete = FALSE;
    if (!doc.OnNewDocument())
        return;
    CDocPosition pos;
    doc.MovePosBegOfDoc(pos);
    // The text has three parts, each ended by '<', and the line numbers 0 to 2 in the marks below
    // refer to them.
    doc.InsertText(pos, "Q. Is this the contract?<A. Yes.<Q. And the photograph?<", 0, 0);
    struct
    {
        const char *whose, *number, *description;
        int type, line;
    } const marks[] = {{"PLAINTIFF'S", "1", "Contract of sale", 0, 0},
                       {"PLAINTIFF'S", "1", "Contract of sale", 1, 1},
                       {"DEFENDANT'S", "A", "Photograph of the site", 0, 2},
                       {"PLAINTIFF'S", "2", "Letter of 3 May", 0, 2}};
    for (const auto& m : marks) {
        // The exhibit is added first because the 'E' command put into the line carries the id that
        // AddExhibit returns.
        const int id = doc.AddExhibit(CKRExhibit(m.whose, m.number, m.description, m.type));
        CDocPosition at;
        doc.MovePosBegOfDoc(at);
        doc.MovePosDownLines(at, m.line);
        doc.LineInsertCommand(at, 'E', id);
    }
    CExhibitsDlg dlg(&doc, nullptr);
    if (!dlg.Create())
        return;
    camera.Window(&dlg);
    dlg.DestroyWindow();
});

TESS_GALLERY_ENTRY("wrenfield-glossary", [](CCamera& camera) {
    const CString dir = CTessalyData(0x2001F).GetWrenfieldTranscriptDir();
    AfxCreateFolders(dir);
    const CString path = dir + "\\THE Corvana.dct";
    // An exception while the dictionary is built ends only the building; the dialog below is still
    // created and pictured.
    try {
        {
            // The inner braces destroy maker, and so close the new file, before dict opens the
            // same path.
            CDaoDatabase maker;
            maker.Create(path, CString(dbLangGeneral) + CDictionary::GetPasswordConnect());
        }
        CDictionary dict;
        dict.Open(path, FALSE, FALSE, CDictionary::GetPasswordConnect());
        CDictRecord* rs = dict.OpenDictRecord(dbOpenTable);
        // Each pair is a steno outline and its translation. A slash parts the strokes, so
        // KWEPB/PWEU is an entry of two strokes.
        const char* const entries[][2] = {{"KAT", "cat"},
                                          {"KWEPB/PWEU", "quenby {J a name the lessons use for the long E}"},
                                          {"AEUPL", "aim {J AEU is the long A}"},
                                          {"TKOG", "dog"},
                                          {"STPH-FPL", "as a matter of fact {J a phrase brief}"},
                                          {"KWEUBG", "quick"}};
        for (const auto& e : entries) {
            CSteno steno;
            steno.SetString(e[0], 0);
            rs->AddEntry(steno, e[1], CTranFlags(), CTime32::GetTickCount(), dupAsk, 0, CTime32::GetTickCount());
        }
        dict.CloseDictRecord(rs);
        dict.Close();
    } catch (CException&) {
    }
    // The dictionary is closed by now, and the dialog is given neither it nor its path from here.
    CGlossaryDlg dlg;
    if (!dlg.Create(nullptr))
        return;
    camera.Window(&dlg);
    dlg.DestroyWindow();
});

}  // namespace
