#pragma once
#include <string>

namespace tesstest {
// Private folder of this test process (also $HOME); removed when the process ends.
const std::string& TempDir();
// A fresh empty folder under TempDir().
std::string NewDir(const std::string& name);
// Whole file as bytes ("" when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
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
