#pragma once
// Folders and programs a test executable needs, read at run time from "<executable>.paths"
// (key=value lines written by the build beside the executable). They are not compiled in, so the
// objects of a checkout in another folder are the same and the compiler cache serves them.
#include <string>

namespace tesstest {
// The value of <key>; the process ends with a message when the file or the key is missing.
const std::string& TestPath(const char* key);
}

// The library's tests/data folder, and the build's test-output folder.
#define TESS_TEST_DATA (::tesstest::TestPath("data"))
#define TESS_TEST_OUTPUT (::tesstest::TestPath("output"))
