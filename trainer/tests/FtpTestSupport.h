#pragma once
// Shared parts of the lesson download tests: a lesson server on loopback over a fixture tree,
// a lessons folder, a window that records the progress codes, and an event-loop spin.
#include "FtpManager.h"

#include "../../support/ferrylink/tests/FtpServer.h"
#include "afxwin.h"
#include "tess_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ftptest {

namespace fs = std::filesystem;

// Runs the event loop until pred holds (false when a generous limit passes first).
inline bool SpinUntil(const std::function<bool()>& pred, int limitMs = 20000) {
    // Sleeps between looks (a timer wakes the loop when no event comes), so a long wait does not
    // take a core from the server and the worker.
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(5);
    while (!pred()) {
        if (t.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Receives the manager's progress messages.
class CProgressSink : public CWnd {
public:
    std::vector<std::pair<int, int>> codes;  // code, result
    std::function<void(int, int)> onCode;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message != WM_FTP_PROGRESS) return CWnd::WindowProc(message, w, l);
        codes.emplace_back(static_cast<int>(w), static_cast<int>(l));
        last[static_cast<int>(w)] = static_cast<int>(l);
        if (onCode) onCode(static_cast<int>(w), static_cast<int>(l));
        return 0;
    }
    bool Make() { return Create(nullptr, "progress", 0, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    void Clear() {
        codes.clear();
        last.clear();
    }
    // The result that came with the last arrival of the code; -1 when it did not come.
    int ResultOf(int code) const {
        const auto it = last.find(code);
        return it == last.end() ? -1 : it->second;
    }
    bool Got(int code) const { return ResultOf(code) >= 0; }

private:
    std::map<int, int> last;  // code -> result of its last arrival
};

// A server tree under <dir>/server/Wrenfield and a lessons folder <dir>/lessons.
class LessonServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tesstest::NewDir("lessons");
        fs::create_directories(dir + "/server/Wrenfield");
        fs::create_directories(dir + "/lessons");
    }
    void StartServer() {
        server = std::make_unique<CFtpServer>(dir + "/server");
        ASSERT_TRUE(server->Running()) << "pyftpdlib did not start";
    }
    // The second real server instead; false (with the reason in *why) where it cannot start.
    bool StartVsftpd(std::string* why) {
        vsftpd = std::make_unique<CVsftpdServer>(dir + "/server");
        if (!vsftpd->Running()) *why = vsftpd->Why();
        return vsftpd->Running();
    }
    CFtpManager::CServer Server() const {
        CFtpManager::CServer s;
        s.strHost = "127.0.0.1";
        s.nPort = server ? server->Port() : vsftpd ? vsftpd->Port() : 1;
        s.strPassword = "student@example.com";
        s.strLocalRoot = (dir + "/lessons").c_str();
        return s;
    }
    void Remote(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(dir + "/server/Wrenfield/" + path).parent_path());
        tesstest::WriteFile(dir + "/server/Wrenfield/" + path, bytes);
    }
    void Local(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(dir + "/lessons/" + path).parent_path());
        tesstest::WriteFile(dir + "/lessons/" + path, bytes);
    }
    std::string LocalPath(const std::string& path) const { return dir + "/lessons/" + path; }
    // A local path as the manager spells it: the lessons folder, then "\\" between the parts.
    CString LocalShown(std::string rel) const {
        for (char& c : rel)
            if (c == '/') c = '\\';
        return (dir + "/lessons\\" + rel).c_str();
    }
    bool LocalExists(const std::string& path) const { return fs::exists(LocalPath(path)); }
    // The RETR commands the server saw, in order, as "Wrenfield/<path>".
    std::vector<std::string> Retrieved() const {
        std::vector<std::string> out;
        std::string log = server->Commands(), line;
        std::size_t pos = 0;
        while (pos < log.size()) {
            const std::size_t end = log.find('\n', pos);
            line = log.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? log.size() : end + 1;
            const std::string key = "'RETR //";
            if (line.rfind(key, 0) == 0) out.push_back(line.substr(key.size(), line.size() - key.size() - 1));
        }
        return out;
    }
    // Every file below the lessons folder that is partial or executable.
    std::vector<std::string> StrayFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir + "/lessons")) {
            if (!e.is_regular_file()) continue;
            const auto perms = e.status().permissions();
            if (e.path().extension() == ".part" || (perms & (fs::perms::owner_exec | fs::perms::group_exec |
                                                             fs::perms::others_exec)) != fs::perms::none)
                out.push_back(e.path().string());
        }
        return out;
    }

    // Every file below the lessons folder by its path there, with its bytes (the manager's own
    // record of its downloads left out: RecordText has it).
    std::map<std::string, std::string> LocalFiles() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir + "/lessons")) {
            const std::string rel = fs::relative(e.path(), dir + "/lessons").string();
            if (e.is_regular_file() && !CLessonRecord::IsRecordFile(rel))
                out[rel] = tesstest::ReadFile(e.path().string());
        }
        return out;
    }
    std::string RecordPath() const { return dir + "/lessons/" + CLessonRecord::kFileName; }
    std::string RecordText() const { return fs::exists(RecordPath()) ? tesstest::ReadFile(RecordPath()) : ""; }
    // The server file's modification time set (the listing shows it).
    void RemoteTime(const std::string& path, std::time_t when) {
        fs::last_write_time(dir + "/server/Wrenfield/" + path,
                            std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    }

    std::string dir;
    std::unique_ptr<CFtpServer> server;
    std::unique_ptr<CVsftpdServer> vsftpd;
};

// The entry of a name in a list ("a/b" walks folders); nullptr when missing.
inline CFtpManager::TEntry Find(const CFtpManager::TEntries& list, const std::string& path) {
    const std::size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const auto& e : list)
        if (e->Name() == head) return slash == std::string::npos ? e : Find(e->m_children, path.substr(slash + 1));
    return nullptr;
}

inline std::vector<std::string> Names(const CFtpManager::TEntries& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e->Name());
    return out;
}

}  // namespace ftptest
