/*
 * Keeps one table from command number to handlers, guarded by a mutex.
 */
#include "WrenfieldCommands.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<UINT, WrenfieldCommand>& Commands()
{
    // Built on first use, so static registrations in other sources work in whatever order they are
    // constructed.
    static std::map<UINT, WrenfieldCommand> commands;
    return commands;
}
}  // namespace

CWrenfieldCommandRegistration::CWrenfieldCommandRegistration(std::initializer_list<WrenfieldCommand> commands)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const WrenfieldCommand& c : commands)
        Commands()[c.nID] = c;
}

const WrenfieldCommand* WrenfieldFindCommand(UINT nID)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Commands().find(nID);
    // The pointer outlasts the lock because map entries do not move on insertion.
    return it == Commands().end() ? nullptr : &it->second;
}
