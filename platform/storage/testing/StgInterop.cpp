/*
 * Runs Python scripts as child processes and builds the text that tests compare with what olefile
 * says about a compound file. OlefileListing hands its script to RunPython, which writes it to a
 * temporary file, spawns the interpreter and collects standard output through a pipe. ListingLine
 * makes a line of the same format from bytes in memory, so the two can be compared as text.
 */
#include "StgInterop.h"

#include "tess_test.h"

#include <glib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace stgtest {

std::string RunPython(const std::string& script, const std::vector<std::string>& args) {
    static int counter = 0;
    const std::string path = tesstest::TempDir() + "/script" + std::to_string(++counter) + ".py";
    tesstest::WriteFile(path, script);
    std::vector<std::string> words{"/usr/bin/python3", path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers go into the strings of words, so that list must be complete by now: a later
    // insert could move them.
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
    // Output is drained before waitpid, as a child that fills the pipe would block and not exit.
    // The loop ends because the parent has already closed its own write end.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc != 0) return "";
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

namespace {

const char* kOlefileList = R"(
import hashlib, olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
lines = []
for entry in ole.listdir(streams=True, storages=True):
    name = '/'.join(entry)
    if ole.get_type(entry) == olefile.STGTY_STORAGE:
        lines.append('%s <storage>' % name)
    else:
        data = ole.openstream(entry).read()
        lines.append('%s %d %s' % (name, len(data), hashlib.md5(data).hexdigest()))
for line in sorted(lines):
    sys.stdout.buffer.write(line.encode('utf-8') + b'\n')
)";

}  // namespace

std::string OlefileListing(const std::string& path) { return RunPython(kOlefileList, {path}); }

std::string ListingLine(const std::string& path, const std::string& bytes) {
    // GLib gives lower-case hex, as hexdigest does, in a buffer the caller must free.
    gchar* md5 = g_compute_checksum_for_data(G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string line = path + " " + std::to_string(bytes.size()) + " " + md5 + "\n";
    g_free(md5);
    return line;
}

}  // namespace stgtest
