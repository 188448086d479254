/*
 * Gives the process one temporary folder and points its environment variables there, with a fixed
 * time zone and an offscreen Qt platform. Setup has to run before WriteInput, which builds its
 * paths from g_dir.
 */
#include "fuzz_env.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tessfuzz {
namespace {
std::string g_dir;
}

const std::string& Dir() { return g_dir; }

void Setup()
{
    if (!g_dir.empty())
        return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaly-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    if (!mkdtemp(tmpl.data()))
        std::abort();
    g_dir = tmpl;
    const std::filesystem::path home(g_dir);
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "Documents");
    setenv("HOME", g_dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("TESSALY_REGISTRY", (home / "registry.reg").c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::string WriteInput(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = g_dir + "/" + name;
    // Truncation keeps a shorter input free of the previous one's tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace tessfuzz
