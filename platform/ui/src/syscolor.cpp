/*
 * Answers for the system display colours from the Qt palette, so that drawing code follows the
 * desktop's theme. One table, indexed by colour number, gives each element a palette group and
 * role plus a fixed colour for when no GUI application exists. GetSysColor reads the table and the
 * live palette on every call and keeps nothing; GetSysColorBrush builds on it and keeps one brush
 * for each index it has been asked for.
 */
#include "ui/syscolor.h"
#include "ui/dc.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <memory>

namespace {

// COLOR_MENUBAR is the highest index, so the table has one row for each index from 0 up to it. A
// row's place is its index: the unused row 25 must stay, or the colours after it would shift by
// one.
constexpr int kColors = COLOR_MENUBAR + 1;

struct SysColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    COLORREF classic;  // without an application
};

// Each display element and the palette role that plays it.
const std::array<SysColor, kColors> kSysColors = {{
    {QPalette::Active, QPalette::Button, RGB(200, 200, 200)},           // COLOR_SCROLLBAR
    {QPalette::Active, QPalette::Dark, RGB(0, 0, 0)},                   // COLOR_BACKGROUND
    {QPalette::Active, QPalette::Highlight, RGB(153, 180, 209)},        // COLOR_ACTIVECAPTION
    {QPalette::Inactive, QPalette::Window, RGB(191, 205, 219)},         // COLOR_INACTIVECAPTION
    {QPalette::Active, QPalette::Window, RGB(240, 240, 240)},           // COLOR_MENU
    {QPalette::Active, QPalette::Base, RGB(255, 255, 255)},             // COLOR_WINDOW
    {QPalette::Active, QPalette::Shadow, RGB(100, 100, 100)},           // COLOR_WINDOWFRAME
    {QPalette::Active, QPalette::WindowText, RGB(0, 0, 0)},             // COLOR_MENUTEXT
    {QPalette::Active, QPalette::Text, RGB(0, 0, 0)},                   // COLOR_WINDOWTEXT
    {QPalette::Active, QPalette::HighlightedText, RGB(0, 0, 0)},        // COLOR_CAPTIONTEXT
    {QPalette::Active, QPalette::Window, RGB(180, 180, 180)},           // COLOR_ACTIVEBORDER
    {QPalette::Inactive, QPalette::Window, RGB(244, 247, 252)},         // COLOR_INACTIVEBORDER
    {QPalette::Active, QPalette::Dark, RGB(171, 171, 171)},             // COLOR_APPWORKSPACE
    {QPalette::Active, QPalette::Highlight, RGB(0, 120, 215)},          // COLOR_HIGHLIGHT
    {QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255)},  // COLOR_HIGHLIGHTTEXT
    {QPalette::Active, QPalette::Button, RGB(240, 240, 240)},           // COLOR_BTNFACE
    {QPalette::Active, QPalette::Dark, RGB(160, 160, 160)},             // COLOR_BTNSHADOW
    {QPalette::Disabled, QPalette::Text, RGB(109, 109, 109)},           // COLOR_GRAYTEXT
    {QPalette::Active, QPalette::ButtonText, RGB(0, 0, 0)},             // COLOR_BTNTEXT
    {QPalette::Disabled, QPalette::WindowText, RGB(0, 0, 0)},           // COLOR_INACTIVECAPTIONTEXT
    {QPalette::Active, QPalette::Light, RGB(255, 255, 255)},            // COLOR_BTNHIGHLIGHT
    {QPalette::Active, QPalette::Shadow, RGB(105, 105, 105)},           // COLOR_3DDKSHADOW
    {QPalette::Active, QPalette::Midlight, RGB(227, 227, 227)},         // COLOR_3DLIGHT
    {QPalette::Active, QPalette::ToolTipText, RGB(0, 0, 0)},            // COLOR_INFOTEXT
    {QPalette::Active, QPalette::ToolTipBase, RGB(255, 255, 225)},      // COLOR_INFOBK
    {QPalette::Active, QPalette::Window, RGB(180, 180, 180)},           // 25, not used
    {QPalette::Active, QPalette::Link, RGB(0, 102, 204)},               // COLOR_HOTLIGHT
    {QPalette::Active, QPalette::Highlight, RGB(185, 209, 234)},        // COLOR_GRADIENTACTIVECAPTION
    {QPalette::Inactive, QPalette::Window, RGB(215, 228, 242)},         // COLOR_GRADIENTINACTIVECAPTION
    {QPalette::Active, QPalette::Highlight, RGB(0, 120, 215)},          // COLOR_MENUHILIGHT
    {QPalette::Active, QPalette::Window, RGB(240, 240, 240)},           // COLOR_MENUBAR
}};

}  // namespace

COLORREF GetSysColor(int nIndex)
{
    // An index outside the table gives 0, which is also plain black, so a caller cannot tell the
    // two apart.
    if (nIndex < 0 || nIndex >= kColors)
        return 0;
    const SysColor& c = kSysColors[static_cast<size_t>(nIndex)];
    // A null instance and a QCoreApplication without a GUI both fail this cast, so a console
    // program asking for COLOR_HIGHLIGHT gets RGB(0, 120, 215) from the table.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return c.classic;
    const QColor q = QGuiApplication::palette().color(c.group, c.role);
    return RGB(static_cast<BYTE>(q.red()), static_cast<BYTE>(q.green()), static_cast<BYTE>(q.blue()));
}

CBrush* GetSysColorBrush(int nIndex)
{
    // The array owns the brushes until the program ends; callers borrow the pointer and must not
    // delete it.
    static std::array<std::unique_ptr<CBrush>, kColors> brushes;
    if (nIndex < 0 || nIndex >= kColors)
        return nullptr;
    std::unique_ptr<CBrush>& brush = brushes[static_cast<size_t>(nIndex)];
    if (!brush)
        brush = std::make_unique<CBrush>();
    // Done on each call, not just the first, so the brush takes the current palette colour.
    // Earlier callers for the same index hold the same object and see the change too.
    brush->CreateSolidBrush(GetSysColor(nIndex));
    return brush.get();
}
