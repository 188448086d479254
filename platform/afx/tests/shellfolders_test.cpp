/*
 * Checks which strings pass as plain names and where the documents folder is looked for. The
 * folder test moves through the sources in turn: no configuration file, three versions of
 * user-dirs.dirs in a fresh configuration folder, then the environment variable. These variables
 * belong to the whole process, so the order of the steps matters.
 */
#include "afx/shellfolders.h"

#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ShellFolders, PlainNames) {
    for (const char* ok : {"COM1", "ttyUSB0", "Keyboard.kbd", "a b", "x..y"}) EXPECT_TRUE(AfxIsPlainName(ok)) << ok;
    // A slash or backslash is refused anywhere, as are control characters and the two dot names;
    // "x..y" above shows that dots inside a name are fine.
    for (const char* bad : {"", ".", "..", "../etc", "/dev/ttyS0", "a\\b", "a/b", "tab\there", "new\nline"})
        EXPECT_FALSE(AfxIsPlainName(bad)) << bad;
    EXPECT_FALSE(AfxIsPlainName(nullptr));
    EXPECT_FALSE(AfxIsPlainName(std::string(256, 'a').c_str()));
}

// The documents folder from user-dirs.dirs when the environment does not name it.
TEST(ShellFolders, DocumentsFolderFromUserDirs) {
    // Copied into a string because the pointer from getenv may not survive the later setenv and
    // unsetenv calls.
    const std::string saved = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string config = tesstest::NewDir("xdg");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    const CString home = AfxGetHomeDir();

    EXPECT_EQ(home + "/Documents", AfxGetDocumentsDir());
    // Unquoted, the entry reads $HOME/My \"Docs\": $HOME is expanded, the backslashes go, and the
    // comment and desktop lines are passed over.
    tesstest::WriteFile(config + "/user-dirs.dirs",
                        "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
    EXPECT_EQ(home + "/My \"Docs\"", AfxGetDocumentsDir());
    // The trailing slash is dropped from the result.
    tesstest::WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    EXPECT_EQ(CString("/srv/docs"), AfxGetDocumentsDir());
    // A path that is not absolute is ignored, which brings back the default under the home folder.
    tesstest::WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=relative\n");
    EXPECT_EQ(home + "/Documents", AfxGetDocumentsDir());
    setenv("XDG_DOCUMENTS_DIR", "/from/env", 1);
    EXPECT_EQ(CString("/from/env"), AfxGetDocumentsDir());

    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (saved.empty()) unsetenv("XDG_DOCUMENTS_DIR"); else setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
}

}  // namespace
