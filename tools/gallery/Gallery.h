#pragma once
// The gallery: every dialog and view of the suite opened with sample content through the code
// path a program uses, one picture each, and the layout checks every picture must pass.
//
// A dialog joins with one registration in one of the entry files (GalleryEntries.cpp):
//     TESS_GALLERY_MODAL("special-characters", CKRSpecialChars::GetSpecialChar());
// for a call that runs a modal dialog, or, for anything that needs more set-up,
//     TESS_GALLERY_ENTRY("name", [](tessgallery::CCamera& camera) { ...; camera.Window(&wnd); });
#include "afxwin.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace tessgallery {

// One picture as the user sees it, and the layout faults found in its window.
struct CShot {
    std::string name;
    QImage image;
    std::vector<std::string> problems;
};

class CCamera {
public:
    explicit CCamera(std::string name) : m_name(std::move(name)) {}

    // Runs a call that opens a modal dialog as a program does; once the dialog is up, prepare
    // (when given) runs on its window, the picture is taken and the dialog is cancelled, so that
    // the call returns. A call that opens no dialog is a fault of the shot.
    void Modal(const std::function<void()>& run, const std::function<void(QWidget*)>& prepare = {},
               const char* suffix = nullptr);
    // A window the entry has opened (a modeless dialog, a view): shown, then taken.
    void Window(CWnd* pWnd, const char* suffix = nullptr);
    // The same with the pop-up open above it (a dropped list) drawn where it stands.
    void WindowWithPopup(QWidget* pWindow, const char* suffix = nullptr);

    std::vector<CShot>& Shots() { return m_shots; }
    // TRUE while a call given to Modal runs (its modal windows are the camera's).
    bool InModal() const { return m_nInModal > 0; }

private:
    int m_nInModal = 0;
    void Shoot(QWidget* pWindow, const char* suffix, bool bWithPopup);
    std::string m_name;
    std::vector<CShot> m_shots;
};

using OpenFn = std::function<void(CCamera&)>;

struct CEntry {
    std::string name;
    OpenFn open;
};

// Entries in registration order.
const std::vector<CEntry>& Entries();

struct CRegistration {
    CRegistration(const char* name, OpenFn open);
};

// Opens one entry and returns its pictures.
std::vector<CShot> Take(const CEntry& entry);

// The layout faults of a dialog's window: a static, button, check box, radio button or group
// box whose text does not fit its control (the window's fonts against the control's
// rectangle), two sibling controls that overlap where their template rectangles do not, and a
// control outside the window. Controls made by a template are checked; others are not.
std::vector<std::string> CheckLayout(QWidget* pWindow);

// Lets queued events run so that windows are laid out and painted.
void Settle();

}  // namespace tessgallery

#define TESS_GALLERY_CAT2(a, b) a##b
#define TESS_GALLERY_CAT(a, b) TESS_GALLERY_CAT2(a, b)
#define TESS_GALLERY_ENTRY(name, ...) \
    static const tessgallery::CRegistration TESS_GALLERY_CAT(g_galleryEntry, __LINE__)(name, __VA_ARGS__)
#define TESS_GALLERY_MODAL(name, ...)                                                               \
    TESS_GALLERY_ENTRY(name, [](tessgallery::CCamera& camera) { camera.Modal([] { __VA_ARGS__; }); })
