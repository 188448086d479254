#pragma once
// A private home, settings file and temporary folder for one fuzzing process, so a run never
// touches the user's settings; the headless interface service answers every prompt.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tessfuzz {

const std::string& Dir();
void Setup();
// Writes the input to a file of the given name in the private folder; returns its path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);

}  // namespace tessfuzz
