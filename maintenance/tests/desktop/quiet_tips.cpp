// The trainer's Daily Pointers at start turned off in a registry, so that a test whose keys are
// meant for the trainer's window is not answered by the pointers instead. (Kept out of
// desktop_main.cpp, whose X headers clash with the framework's.)
#include "desktop.h"

#include "afx/profile.h"

#include <cstdlib>
#include <optional>

namespace desk {

void QuietTrainerTips(const std::string& registry) {
    const char* old = std::getenv("TESSALY_REGISTRY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    if (!registry.empty()) setenv("TESSALY_REGISTRY", registry.c_str(), 1);
    {
        struct Profile : CAppProfile {
            Profile() {
                SetRegistryKey("Veltrane");
                SetProfileName("Wrenfield");
            }
        } profile;
        profile.WriteProfileInt("TipDlg", "Startup2", 0);
    }
    if (saved)
        setenv("TESSALY_REGISTRY", saved->c_str(), 1);
    else
        unsetenv("TESSALY_REGISTRY");
}

}  // namespace desk
