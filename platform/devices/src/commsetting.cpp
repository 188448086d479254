#include "commsetting.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<int, CString> g_settings;
}

CString AfxReadCommSetting(int number)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_settings.find(number);
    return it == g_settings.end() ? CString() : it->second;
}

BOOL AfxWriteCommSetting(int number, LPCTSTR path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!path || !*path)
        g_settings.erase(number);
    else
        g_settings[number] = path;
    return TRUE;
}

std::vector<int> AfxListCommSettings()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<int> numbers;
    for (const auto& e : g_settings)
        numbers.push_back(e.first);
    return numbers;
}
