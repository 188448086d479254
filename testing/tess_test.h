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
