// The files a benchmark writes for itself live in a folder of this run's own under the temporary
// directory, made on first use and removed with everything in it when the program ends: two runs
// at once (a baseline beside a new build) never read or overwrite each other's drawings.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

inline std::filesystem::path BENCH_TempPath(const std::string& name)
{
    struct RunFolder {
        std::filesystem::path path;
        RunFolder()
        {
            std::random_device entropy;
            const std::filesystem::path base = std::filesystem::temp_directory_path();
            std::error_code ec;
            do {
                path = base / ("karvelin-bench-" + std::to_string(entropy()));
            } while (!std::filesystem::create_directory(path, ec) && !ec);
        }
        ~RunFolder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const RunFolder folder;
    return folder.path / name;
}
