/*
 * Runs a Python script with its arguments given as one string and returns the output, or an empty
 * string when the pipe, the spawn or the script fails. The text goes to a numbered temporary file,
 * and the child's standard output comes back through a pipe that is drained before the exit status
 * is collected.
 */
#include "storage_support.h"

#include "tess_test.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <vector>

extern char** environ;

namespace stgtest {

std::string RunPython(const std::string& script, const std::string& args) {
    static int counter = 0;
    const std::string path = tesstest::TempDir() + "/script" + std::to_string(++counter) + ".py";
    tesstest::WriteFile(path, script);
    std::vector<std::string> words{"/usr/bin/python3", path};
    std::istringstream in(args);
    // Splits at whitespace: "a.cfb  dirloop" gives two arguments, and a path with a space in it
    // would arrive in pieces.
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc != 0) return "";
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

}  // namespace stgtest
