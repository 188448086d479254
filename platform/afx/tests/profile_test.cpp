/*
 * Tests CAppProfile over both of its stores. With a registry key set, values go to the registry
 * file named by TESSALY_REGISTRY; without one they go to the INI file given as profile name. Each
 * test writes through the profile object, reads back through it, and also looks at the stored
 * text.
 */
#include "afx/profile.h"

#include "afx/inifile.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Points the registry store at a new path for each test, where no file exists until something is
// written. TearDown sets the variable to a file in the shared temporary folder instead of clearing
// it, so code that runs later keeps using a test store.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = tesstest::NewDir("profile") + "/store.reg";
        setenv("TESSALY_REGISTRY", m_path.c_str(), 1);
    }
    void TearDown() override { setenv("TESSALY_REGISTRY", (tesstest::TempDir() + "/registry.reg").c_str(), 1); }
    std::string m_path;
};

TEST_F(ProfileTest, RegistryProfileValuesAndDefaults) {
    CAppProfile p;
    p.SetAppName("Wrenfield");
    p.SetRegistryKey("Veltrane");
    EXPECT_EQ(CString("Wrenfield"), p.GetProfileName());

    // Nothing has been written yet, so each read returns its default; when no default is given,
    // the result is an empty string.
    EXPECT_EQ(7u, p.GetProfileInt("GeneralOptions", "PlaybackLagTime", 7));
    EXPECT_EQ(CString("none"), p.GetProfileString("GeneralOptions", "Name", "none"));
    EXPECT_EQ(CString(""), p.GetProfileString("GeneralOptions", "Name"));

    ASSERT_TRUE(p.WriteProfileInt("GeneralOptions", "PlaybackLagTime", -2));
    ASSERT_TRUE(p.WriteProfileString("GeneralOptions", "Name", "Jo"));
    BYTE blob[3] = {0, 0xFF, 7};
    ASSERT_TRUE(p.WriteProfileBinary("MainView", "Placement", blob, 3));

    // Names match without regard to case. The -2 was stored as dword:fffffffe and comes back
    // unsigned, as 4294967294.
    EXPECT_EQ(UINT(-2), p.GetProfileInt("generaloptions", "playbacklagtime", 7));
    EXPECT_EQ(CString("Jo"), p.GetProfileString("GeneralOptions", "Name", "none"));
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(p.GetProfileBinary("MainView", "Placement", &data, &size));
    // The caller owns the returned array and must free it with delete[]. Ownership is taken at
    // once because data is reused below, where a failed read sets it to null.
    std::unique_ptr<BYTE[]> own(data);
    ASSERT_EQ(3u, size);
    EXPECT_EQ(0xFF, data[1]);
    // A value of the wrong type reads as missing.
    EXPECT_EQ(5u, p.GetProfileInt("GeneralOptions", "Name", 5));
    EXPECT_FALSE(p.GetProfileBinary("GeneralOptions", "Name", &data, &size));
    EXPECT_EQ(nullptr, data);

    // Stored as the registry calls see them.
    const std::string text = tesstest::ReadFile(m_path);
    EXPECT_NE(std::string::npos, text.find("[HKEY_CURRENT_USER\\Software\\Veltrane\\Wrenfield\\GeneralOptions]\r\n"
                                           "\"PlaybackLagTime\"=dword:fffffffe\r\n\"Name\"=\"Jo\"\r\n"));
    EXPECT_NE(std::string::npos, text.find("\"Placement\"=hex:00,ff,07\r\n"));

    // A null value removes one entry, and a null entry name removes the whole section; reads then
    // fall back to their defaults.
    ASSERT_TRUE(p.WriteProfileString("GeneralOptions", "Name", nullptr));
    EXPECT_EQ(CString("gone"), p.GetProfileString("GeneralOptions", "Name", "gone"));
    ASSERT_TRUE(p.WriteProfileString("GeneralOptions", nullptr, nullptr));
    EXPECT_EQ(7u, p.GetProfileInt("GeneralOptions", "PlaybackLagTime", 7));
}

// SetRegistryKey is not called here, and that alone sends the same calls to the INI file.
TEST_F(ProfileTest, IniProfileWhenNoRegistryKey) {
    const std::string ini = tesstest::NewDir("profile") + "/App.ini";
    CAppProfile p;
    p.SetProfileName(ini.c_str());
    ASSERT_TRUE(p.WriteProfileInt("S", "N", 12));
    ASSERT_TRUE(p.WriteProfileString("S", "T", "text"));
    BYTE blob[2] = {0x12, 0xAF};
    ASSERT_TRUE(p.WriteProfileBinary("S", "B", blob, 2));
    // Binary data is stored as two letters a byte, low half first, counting from "A". 0x12 gives 2
    // and 1, so "CB"; 0xAF gives 15 and 10, so "PK".
    EXPECT_EQ("[S]\r\nN=12\r\nT=text\r\nB=CBPK\r\n", tesstest::ReadFile(ini));
    EXPECT_EQ(12u, p.GetProfileInt("S", "N", 0));
    EXPECT_EQ(CString("text"), p.GetProfileString("S", "T"));
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(p.GetProfileBinary("S", "B", &data, &size));
    std::unique_ptr<BYTE[]> own(data);
    ASSERT_EQ(2u, size);
    EXPECT_EQ(0x12, data[0]);
    EXPECT_EQ(0xAF, data[1]);
    EXPECT_FALSE(tesstest::ReadFile(m_path).size());  // the registry was not touched
}

}  // namespace
