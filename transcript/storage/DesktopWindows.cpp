#include "storage/DesktopWindows.h"

#include "ui/text.h"

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace
{

// The program's own top-level windows that are shown. Other programs' windows cannot be listed
// portably under every Linux display server, so they are not seen.
class COwnWindows : public IDesktopWindowSource
{
public:
    std::vector<CDesktopWindow> TopLevelWindows() override
    {
        std::vector<CDesktopWindow> out;
        if (QApplication::instance() == nullptr)
            return out;
        for (QWidget* w : QApplication::topLevelWidgets())
        {
            if (!w->isWindow() || !w->isVisible())
                continue;
            CDesktopWindow d;
            d.strCaption = FromQt(w->windowTitle());
            d.bDisabled = !w->isEnabled();
            out.push_back(d);
        }
        return out;
    }
};

COwnWindows g_ownWindows;
std::atomic<IDesktopWindowSource*> g_source{nullptr};

}  // namespace

IDesktopWindowSource* TessGetDesktopWindowSource()
{
    IDesktopWindowSource* p = g_source.load();
    return p ? p : &g_ownWindows;
}

void TessSetDesktopWindowSource(IDesktopWindowSource* pSource)
{
    g_source.store(pSource == &g_ownWindows ? nullptr : pSource);
}
