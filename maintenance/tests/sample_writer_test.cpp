// The sample writer's report: the entries the written file holds, also when words of the list
// share an outline and join an entry already written.
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "tess_test.h"
#include "tess_test_paths.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace {

// Runs the sample writer on a word list; its exit status and standard output.
int RunSampleWriter(const std::string& dictionary, const std::string& words, std::string& output) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = tesstest::TestPath("sample");
    std::string a = dictionary, b = words;
    char* argv[] = {program.data(), a.data(), b.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SampleWriter, ReportsTheEntriesTheFileHolds) {
    const std::string dir = tesstest::NewDir("sample-writer");
    const std::string words = dir + "/words.txt";
    // The third "cat" finds both its outline and the starred one taken: it joins the entry
    // already there and makes no entry of its own.
    std::ofstream(words) << "# a comment\ncat\ncat\ncat\ndog\n";
    const std::string path = dir + "/Sample.dct";
    std::string output;
    ASSERT_EQ(RunSampleWriter(path, words, output), 0) << output;
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    const long held = rs->CDaoRecordset::GetRecordCount();
    db.CloseDictRecord(rs);
    db.Close();
    EXPECT_EQ(held, 3);
    EXPECT_EQ(output, "Wrote " + std::to_string(held) + " entries to " + path + "\n");
}
