#pragma once
// A real FTP server on loopback for one test: pyftpdlib, anonymous and read-only over a folder,
// started on a free port and always stopped with the object (or, should the test process die,
// as soon as its stdin pipe closes).
#include "tess_test_paths.h"
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

class CFtpServer {
public:
    explicit CFtpServer(const std::string& root) : m_log(root + ".commands") {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string python = "/usr/bin/python3", script = TESS_TEST_DATA + "/ftpserver.py";
        std::string rootArg = root, logArg = m_log;
        char* argv[] = {python.data(), script.data(), rootArg.data(), logArg.data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        // The first line is the port; a server that does not start within 30 s is a failure.
        std::string line;
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        while (m_pid > 0 && ::poll(&p, 1, 30000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        m_port = static_cast<unsigned short>(std::atoi(line.c_str()));
    }
    ~CFtpServer() {
        if (m_stdin >= 0) ::close(m_stdin);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    CFtpServer(const CFtpServer&) = delete;
    CFtpServer& operator=(const CFtpServer&) = delete;

    bool Running() const { return m_port != 0; }
    unsigned short Port() const { return m_port; }
    // Every command line received so far, one per line, as Python writes a string ('LIST x').
    std::string Commands() const {
        std::ifstream in(m_log);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_log;
    pid_t m_pid = -1;
    int m_stdin = -1;
    unsigned short m_port = 0;
};

// A second real server of the system's own: vsftpd, anonymous and read-only over a folder, on
// loopback only, run as root (it needs to for its chroot) in a process group of its own that
// goes with the object. Running() is false, and Why() tells why, where it cannot start.
class CVsftpdServer {
public:
    explicit CVsftpdServer(const std::string& root) : m_log(root + ".vsftpd.log") {
        namespace fs = std::filesystem;
        const char* binary = "/usr/sbin/vsftpd";
        if (::access(binary, X_OK) != 0) {
            m_why = "vsftpd is not installed (Debian package vsftpd)";
            return;
        }
        if (::geteuid() != 0) {
            m_why = "vsftpd needs root to start, and the tests do not run as root";
            return;
        }
        if (!fs::is_directory("/var/run/vsftpd/empty")) fs::create_directories("/var/run/vsftpd/empty");
        // The anonymous user reads what is world-readable only.
        std::error_code ec;
        fs::permissions(root, fs::perms(0755), ec);
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644), ec);
        for (int attempt = 0; attempt < 3 && !m_port; ++attempt) Start(binary, root);
        if (!m_port && m_why.empty()) m_why = "vsftpd did not start: " + Log();
    }
    ~CVsftpdServer() { Stop(); }
    CVsftpdServer(const CVsftpdServer&) = delete;
    CVsftpdServer& operator=(const CVsftpdServer&) = delete;

    bool Running() const { return m_port != 0; }
    const std::string& Why() const { return m_why; }
    unsigned short Port() const { return m_port; }
    // The command lines the server logged, one per line, as it logs them: 'FTP command: ... "LIST x"'.
    std::string Log() const {
        std::ifstream in(m_log);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static unsigned short FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        unsigned short port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0) ::close(fd);
        return port;
    }
    static bool Answers(unsigned short port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    }
    void Start(const char* binary, const std::string& root) {
        const unsigned short port = FreePort();
        if (!port) return;
        const std::string conf = root + ".vsftpd.conf";
        {
            std::ofstream c(conf);
            c << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port
              << "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=YES\nanon_root=" << root
              << "\nlocal_enable=NO\nwrite_enable=NO\nanon_upload_enable=NO\nanon_mkdir_write_enable=NO"
                 "\ndirmessage_enable=NO\nconnect_from_port_20=NO\npasv_enable=YES\npasv_address=127.0.0.1"
                 "\nport_enable=YES\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO"
                 "\nsecure_chroot_dir=/var/run/vsftpd/empty\nftp_username=ftp\nhide_ids=YES\nutf8_filesystem=YES"
                 "\nxferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\nsyslog_enable=NO\nvsftpd_log_file="
              << m_log << "\nmax_clients=50\nmax_per_ip=50\nidle_session_timeout=60\n";
        }
        ::chmod(conf.c_str(), 0600);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        std::string bin = binary, confArg = conf;
        char* argv[] = {bin.data(), confArg.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, binary, nullptr, &attr, argv, environ) != 0) pid = -1;
        posix_spawnattr_destroy(&attr);
        if (pid <= 0) {
            m_why = "vsftpd could not be run";
            return;
        }
        m_pid = pid;
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                m_pid = -1;
                m_why = "vsftpd ended at once: " + Log();
                return;
            }
            if (Answers(port)) {
                m_port = port;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Stop();
    }
    void Stop() {
        if (m_pid > 0) {
            ::kill(-m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    std::string m_log;
    std::string m_why;
    pid_t m_pid = -1;
    unsigned short m_port = 0;
};
