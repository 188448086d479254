// Damaged ".adx" files: cut anywhere, counts and lengths far beyond the file, names longer than
// the naming field. Only what lies in the file is read, and the entries before the damage stay.
#include "AudioIndexEntry.h"
#include "SearchDlgs.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the audio index reader against files damaged byte by byte, comparing both the status it
// returns and the number of entries it keeps. The real writer makes a good file of three entries,
// and most cases are cut or altered copies of its bytes. The offsets rest on the layout: a 4-byte
// count, then for each entry a length byte, the name and six 4-byte positions. A change to that
// layout moves every cut below.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The cases share one path, so the old content has to be truncated away, or a short case would
// keep the tail of a longer one.
void WriteBytes(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Lowest byte first: 1 becomes 01 00 00 00. The cast to unsigned keeps the shift well defined for
// negative values.
void Put32(Bytes& b, int v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i)));
}

void PutPositions(Bytes& b, int p, int l, int c, int p2, int l2, int c2)
{
    for (int v : {p, l, c, p2, l2, c2})
        Put32(b, v);
}

CAudioIndexArray Entries(std::initializer_list<CAudioIndexEntry> list)
{
    CAudioIndexArray a;
    for (const CAudioIndexEntry& e : list)
        a.Add(e);
    return a;
}

TEST(HostileAudioIndexFile, DamagedFilesKeepTheEntriesBeforeTheDamage)
{
    const std::string dir = tesstest::NewDir("adx");
    const std::string good = dir + "/three.adx";
    ASSERT_TRUE(WriteAudioIndexFile(good.c_str(), Entries({{"one", {0, 0, 0}, {0, 0, 3}},
                                                           {"two", {0, 1, 0}, {0, 1, 3}},
                                                           {"three", {0, 2, 0}, {0, 2, 5}}})));
    const Bytes whole = ReadBytes(good);
    const size_t entry = 1 + 3 + 24;  // "one" and "two" take 28 bytes each
    Bytes hugeCount = whole;
    // Lowest byte first these four bytes read 0x7FFFFFFF, the largest positive 32-bit count.
    hugeCount[0] = hugeCount[1] = hugeCount[2] = 0xFF;
    hugeCount[3] = 0x7F;
    // Keeps the count of three and the entry "one"; the 0xFF bytes then stand where the second
    // name's length belongs. As in MFC's stored strings, one byte and then two bytes of 0xFF lead
    // on to a 32-bit length.
    Bytes hugeName(whole.begin(), whole.begin() + 4 + entry);
    for (int x : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
        hugeName.push_back(static_cast<unsigned char>(x));
    Bytes hugeName2 = hugeName;
    // Forty bytes now follow the length, so there is something to read, though far less than it
    // claims.
    hugeName2.insert(hugeName2.end(), 40, 'z');
    // The cuts in numbers: 4 + 56 + 3 = 63 bytes leave the third entry its length byte and "th"; 4
    // + 28 + 10 = 42 leave the second its name and six of its 24 position bytes. The huge count
    // still gives the three entries present, and a negative count reads as an empty list, not as
    // damage.
    struct Case
    {
        const char* what;
        Bytes bytes;
        AudioIndexRead result;
        int entries;
    } cases[] = {
        {"cut inside the third name", Bytes(whole.begin(), whole.begin() + 4 + 2 * entry + 3), AudioIndexRead::truncated, 2},
        {"cut inside the second positions", Bytes(whole.begin(), whole.begin() + 4 + entry + 10), AudioIndexRead::truncated, 1},
        {"count only", Bytes(whole.begin(), whole.begin() + 4), AudioIndexRead::truncated, 0},
        {"count cut", Bytes(whole.begin(), whole.begin() + 2), AudioIndexRead::truncated, 0},
        {"count far beyond the file", hugeCount, AudioIndexRead::truncated, 3},
        {"a name longer than the file", hugeName, AudioIndexRead::truncated, 1},
        {"a 32-bit name length past the file", hugeName2, AudioIndexRead::truncated, 1},
        {"negative count", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, AudioIndexRead::ok, 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/bad.adx";
        WriteBytes(path, c.bytes);
        CAudioIndexArray back;
        EXPECT_EQ(ReadAudioIndexFile(path.c_str(), back), c.result) << c.what;
        EXPECT_EQ(back.GetSize(), c.entries) << c.what;
        if (back.GetSize() > 0) {
            EXPECT_EQ(back[0].GetName(), CString("one")) << c.what;
        }
    }
    // A name longer than the naming field is cut to it.
    Bytes longName;
    Put32(longName, 1);
    // A length of 200 still fits in the single length byte.
    longName.push_back(200);
    longName.insert(longName.end(), 200, 'q');
    PutPositions(longName, 0, 0, 0, 0, 0, 1);
    WriteBytes(dir + "/long.adx", longName);
    CAudioIndexArray back;
    ASSERT_EQ(ReadAudioIndexFile((dir + "/long.adx").c_str(), back), AudioIndexRead::ok);
    ASSERT_EQ(back.GetSize(), 1);
    // The name is complete in the file, so the status is ok and only the name kept in memory is
    // shortened.
    EXPECT_EQ(back[0].GetName().GetLength(), CInputDlg::kMaxChars);
}

}  // namespace
