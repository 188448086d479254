#pragma once
// Compound files seen from outside: /usr/bin/python3 with olefile lists what a file holds.
#include <string>
#include <vector>

namespace stgtest {

// Output of /usr/bin/python3 running the script text with the arguments; "" when it failed.
std::string RunPython(const std::string& script, const std::vector<std::string>& args);
// Every element of the compound file as olefile reads it, sorted, one a line: "path size md5"
// for a stream (path parts joined by "/", UTF-8), "path <storage>" for a storage. "" when
// olefile cannot read the file.
std::string OlefileListing(const std::string& path);
// The listing line of a stream with these bytes.
std::string ListingLine(const std::string& path, const std::string& bytes);

}  // namespace stgtest
