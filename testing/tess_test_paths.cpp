/*
 * Looks up test folders and programs by key in a file beside the running executable, read once on
 * the first TestPath call and kept for the life of the process.
 */
#include "tess_test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace tesstest {
namespace {
std::map<std::string, std::string> LoadPaths(std::string& file) {
    std::error_code ec;
    file = std::filesystem::read_symlink("/proc/self/exe", ec).string() + ".paths";
    std::map<std::string, std::string> paths;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) paths[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return paths;
}
}  // namespace

const std::string& TestPath(const char* key) {
    static std::string file;
    // Must follow file: LoadPaths fills that string while this map is initialised, and the message
    // below prints it.
    static const std::map<std::string, std::string> paths = LoadPaths(file);
    const auto it = paths.find(key);
    if (it == paths.end()) {
        std::fprintf(stderr, "test setup: no \"%s\" in %s (rebuild to write it)\n", key, file.c_str());
        std::abort();
    }
    return it->second;
}
}  // namespace tesstest
