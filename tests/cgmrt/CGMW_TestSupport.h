// Helpers shared by the CGM writer's tests: a scratch folder per test, and writing one metafile
// through a callback and reading its bytes back.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"

namespace cgmw_test {

// A fresh folder under the system's temporary folder, removed with the fixture.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("cgmw_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps checkouts that run their suites at the same time apart.
        path_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Names of the files in the folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
    const std::vector<unsigned char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Opens path in the encoding, selects it, runs body (which answers the result of its last
// writer call) and closes. Answers body's result; close must succeed when body did.
inline int WriteWith(const std::string& path, int encoding, const std::function<int()>& body) {
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), encoding);
    EXPECT_GE(slot, 0);
    if (slot < 0) return 1;
    EXPECT_EQ(CGMW_Select(slot), 0);
    const int result = body();
    const int code = LastErrorCode;
    const int closed = CGMW_Close(slot);
    if (result == 0) {
        EXPECT_EQ(closed, 0) << "close failed with " << LastErrorCode;
    }
    LastErrorCode = code;
    CGMW_CloseAll();
    return result;
}

} // namespace cgmw_test
