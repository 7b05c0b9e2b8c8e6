// The names beside a saved table: a temporary name that never makes a path that fits too long,
// and the name that keeps a complete table when the target cannot be replaced.
#include <gtest/gtest.h>

#include "save_paths.h"

namespace scope {
namespace {

TEST(SavePaths, TheTemporaryFileIsBesideTheTargetAndFitsWhereTheTargetFits) {
    EXPECT_EQ(TemporaryPathFor(L"C:\\mesures\\out.csv", 0x1234abcd), L"C:\\mesures\\~1234abcd.tmp");
    EXPECT_EQ(TemporaryPathFor(L"out.csv", 0xff), L"~000000ff.tmp");
    EXPECT_EQ(TemporaryPathFor(L"Z:/tmp/a.csv", 1), L"Z:/tmp/~00000001.tmp");
    // Targets of every length up to the limit, in a folder that leaves 1 to 20 characters.
    for (size_t room = 1; room <= 20; ++room) {
        const std::wstring folder = L"C:\\" + std::wstring(kLongestPath - room - 4, L'd') + L"\\";
        for (size_t name = 1; name <= room; ++name) {
            const std::wstring target = folder + std::wstring(name, L'n');
            ASSERT_LE(target.size(), kLongestPath);
            const std::wstring first = TemporaryPathFor(target, 0x89abcdef);
            const std::wstring second = TemporaryPathFor(target, 0x89abcdee);
            EXPECT_LE(first.size(), kLongestPath) << room << " " << name;
            EXPECT_EQ(first.substr(0, folder.size()), folder);
            EXPECT_EQ(first[folder.size()], L'~');
            // Tokens that differ in their last digit give different names while a digit fits.
            if (room >= 2) {
                EXPECT_NE(first, second) << room;
            }
        }
    }
    EXPECT_EQ(TemporaryPathFor(std::wstring(kLongestPath, L'x') + L"\\a", 1), L"");
}

TEST(SavePaths, AKeptTableTakesANumberedCopyOfTheTargetsName) {
    EXPECT_EQ(KeptPathFor(L"C:\\mesures\\out.csv", 1), L"C:\\mesures\\out (1).csv");
    EXPECT_EQ(KeptPathFor(L"C:\\mesures.v2\\out", 12), L"C:\\mesures.v2\\out (12)");
    EXPECT_EQ(KeptPathFor(L"C:\\m\\.csv", 2), L"C:\\m\\.csv (2)");
    const std::wstring longest = L"C:\\" + std::wstring(kLongestPath - 7, L'd') + L".csv";
    ASSERT_EQ(longest.size(), kLongestPath);
    EXPECT_EQ(KeptPathFor(longest, 1), L"");
}

}  // namespace
}  // namespace scope
