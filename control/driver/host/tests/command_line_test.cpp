// The driver host's command line: what the client writes, the driver host reads back exactly,
// whatever the folder (spaces, a trailing backslash, a drive's root); anything else is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/win32/driver_host_command_line.h"

namespace nydrax1 {
namespace {

HANDLE Handle(uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

TEST(DriverHostCommandLineTest, WhatIsWrittenIsReadBack) {
    const std::vector<std::wstring> folders = {L"C:\\Program Files (x86)\\Mon programme", L"C:\\",
                                               L"Z:\\a\\b\\\\", L"\\\\serveur\\partage\\tp"};
    for (const std::wstring& folder : folders) {
        DriverHostArguments written;
        written.section = Handle(0x1F4);
        written.request = Handle(8);
        written.reply = Handle(12);
        written.parent = Handle(0xFFFFFFF0u);
        written.program_folder = folder;
        const std::wstring line =
            MakeDriverHostCommandLine(L"C:\\Program Files\\nydraX1\\nydraDriverHost32.exe", written);
        DriverHostArguments read;
        ASSERT_TRUE(ParseDriverHostCommandLine(line.c_str(), read)) << std::string(line.begin(), line.end());
        EXPECT_EQ(read.section, written.section);
        EXPECT_EQ(read.request, written.request);
        EXPECT_EQ(read.reply, written.reply);
        EXPECT_EQ(read.parent, written.parent);
        EXPECT_EQ(read.program_folder, folder);
    }
}

TEST(DriverHostCommandLineTest, OtherCommandLinesAreRefused) {
    const std::vector<const wchar_t*> lines = {
        L"host.exe",
        L"host.exe 1 2 3 4",                        // no folder
        L"host.exe 1 2 3 4 \"C:\\tp\" extra",         // one argument too many
        L"host.exe 1 2 x 4 \"C:\\tp\"",               // not a number
        L"host.exe 1 2 3 0 \"C:\\tp\"",               // no handle
        L"host.exe 1 2 3 -4 \"C:\\tp\"",              // signed
        L"host.exe 1 2 3 +4 \"C:\\tp\"",
        L"host.exe 1 2 3 \" 4\" \"C:\\tp\"",
        L"host.exe 1 2 3 4x \"C:\\tp\"",
        L"host.exe 1 2 3 99999999999999999999 \"C:\\tp\"",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DriverHostArguments read;
        EXPECT_FALSE(ParseDriverHostCommandLine(lines[i], read)) << "line " << i;
    }
}

}  // namespace
}  // namespace nydrax1
