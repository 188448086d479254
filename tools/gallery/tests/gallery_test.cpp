#include "Gallery.h"

#include <gtest/gtest.h>

namespace {

class Gallery : public ::testing::TestWithParam<tessgallery::CEntry> {};

// Every picture of the gallery: something to see, texts that fit their controls, and no two
// controls over each other where their template does not put them so.
TEST_P(Gallery, EveryPictureIsLaidOutCleanly)
{
    const std::vector<tessgallery::CShot> shots = tessgallery::Take(GetParam());
    ASSERT_FALSE(shots.empty());
    for (const tessgallery::CShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        EXPECT_FALSE(shot.image.isNull());
        for (const std::string& problem : shot.problems)
            ADD_FAILURE() << problem;
    }
}

std::string Name(const ::testing::TestParamInfo<tessgallery::CEntry>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Entries, Gallery, ::testing::ValuesIn(tessgallery::Entries()), Name);

}  // namespace
