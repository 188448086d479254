#pragma once
// Commands of the trainer's frame that the command families (audio, realtime, options, printing,
// the compact view ...) attach from their own sources, so that each joins without touching the
// frame. The frame routes a registered command after its own handlers and before the
// application; a menu command that nobody handles stays disabled.
#include "afxwin.h"

#include <functional>
#include <initializer_list>

namespace wrenfield {
class CMainFrame;
}

struct WrenfieldCommand
{
    UINT nID;
    std::function<void(wrenfield::CMainFrame&)> pfnRun;
    // Optional: enable, check and text; without it the command is enabled.
    std::function<void(wrenfield::CMainFrame&, CCmdUI*)> pfnUpdate;
};

// From a static object of the family's source:
//     static const CWrenfieldCommandRegistration g_audio{{ID_AUDIO_LISTEN, &OnListen, &OnUpdateListen}, ...};
struct CWrenfieldCommandRegistration
{
    CWrenfieldCommandRegistration(std::initializer_list<WrenfieldCommand> commands);
};

// The registered handler of a command, or nullptr.
const WrenfieldCommand* WrenfieldFindCommand(UINT nID);
