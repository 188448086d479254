#pragma once
#include <string>
#include <vector>

namespace tesstest {
// Private folder of this test process (also $HOME); removed when the process ends.
const std::string& TempDir();
// A fresh empty folder under TempDir().
std::string NewDir(const std::string& name);
// Whole file as bytes ("" when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Runs a program (argv[0] looked up on PATH, no shell) and waits for it; its exit code, -1 when
// it could not be started or did not end within a minute. Standard error and output go to
// *output when given.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
}

namespace tesstest {
// Pins the process time zone (TZ) for one scope and restores the previous one.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz);
    ~ZoneScope();
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};
}  // namespace tesstest
