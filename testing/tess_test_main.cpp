/*
 * Runs the Google Test cases in a throwaway home folder and gives them helpers for folders, files,
 * child processes and the time zone. main creates the folder, stores its path in g_dir for TempDir
 * and NewDir, and points the environment at it before QApplication exists, so Qt's own start
 * already sees the private paths. The folder goes once the tests have run, unless
 * TESS_KEEP_TEST_DIR is set.
 */
#include "tess_test.h"

#include <QApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tesstest {
namespace {
std::string g_dir;
}

const std::string& TempDir() { return g_dir; }

std::string NewDir(const std::string& name) {
    static int n = 0;
    // One counter serves all names, so NewDir("a") and then NewDir("b") give a-1 and b-2, and a
    // repeated name still gets a folder of its own.
    fs::path p = fs::path(g_dir) / (name + "-" + std::to_string(++n));
    fs::create_directories(p);
    return p.string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
int Run(const std::vector<std::string>& argv, std::string* output) {
    if (argv.empty()) return -1;
    QStringList args;
    for (std::size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(argv[0]), args);
    if (!p.waitForStarted(10000)) return -1;
    // A child that reads standard input gets end of file here instead of waiting out the minute.
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(60000);
    // Read before the kill, so a timed-out program's output so far still reaches the caller.
    if (output) *output = p.readAll().toStdString();
    if (!ended) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

ZoneScope::ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", tz, 1);
    tzset();
}

ZoneScope::~ZoneScope() {
    if (m_had)
        setenv("TZ", m_old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
}  // namespace tesstest

int main(int argc, char** argv) {
    std::string tmpl = (fs::temp_directory_path() / "tessaly-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    tesstest::g_dir = tmpl;
    const fs::path home(tmpl);
    fs::create_directories(home / "config");
    fs::create_directories(home / "Documents");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", tmpl.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TESSALY_REGISTRY", (home / "registry.reg").c_str(), 1);
    // The last argument 0 keeps a platform or time zone the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "UTC", 0);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (!std::getenv("TESS_KEEP_TEST_DIR")) fs::remove_all(home, ec);
    return rc;
}
