// Rapid building in the maintenance program: the R-LIFT dialog (plain and with the misstroke
// fields), its control-stroke options, the go-to-word list and the writer source choice.
#include "Gallery.h"

#include "build/RapidBuildDlgs.h"

namespace {

using tessgallery::CCamera;

void RunRapid(int bShadows)
{
    CDictionaryRapidBuildDlg dlg(nullptr, bShadows);
    dlg.m_strWord = "objection";
    dlg.m_strSteno = "OBGS";
    if (bShadows) {
        dlg.m_strMisstroke[0] = "-S";
        dlg.m_strMisstroke[1] = "-Z";
    }
    dlg.DoModal();
}

TESS_GALLERY_MODAL("glossarist-rapid-build", RunRapid(0));
TESS_GALLERY_MODAL("glossarist-rapid-build-shadows", RunRapid(1));
TESS_GALLERY_MODAL("glossarist-rapid-options", CStenoOptionsDlg().DoModal());
TESS_GALLERY_MODAL("glossarist-rapid-source", CStenoSourceDlg().DoModal());

TESS_GALLERY_ENTRY("glossarist-rapid-go-to-word", [](CCamera& camera) {
    CDictionaryRapidBuildDlg rapid(nullptr, 0);
    for (const char* w : {"objection", "overruled", "sustained", "witness", "exhibit", "court"}) rapid.m_words.Add(w);
    rapid.m_nWordIndex = 2;
    CGoToWordDlg dlg(&rapid);
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
