/*
 * The constructor makes the folder and the destructor deletes its whole tree, so path is usable
 * just while the object lives.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorn-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself; if it fails, path stays empty
        // and nothing is removed later.
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
};

}  // namespace vorn::testing
