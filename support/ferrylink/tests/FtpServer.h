#pragma once
// A real FTP server on loopback for one test: pyftpdlib, anonymous and read-only over a folder,
// started on a free port and always stopped with the object (or, should the test process die,
// as soon as its stdin pipe closes).
#include "tess_test_paths.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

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
