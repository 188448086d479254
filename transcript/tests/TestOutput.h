// Where tests leave files for a person to look at: build/test-output of the source tree.
#pragma once

#include "tess_test_paths.h"
#include <QString>

#include <filesystem>
#include <string>

inline QString TestOutputPath(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::path(TESS_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    return QString::fromStdString((dir / name).string());
}
