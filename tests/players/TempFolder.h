/*
 * Private temporary folder for one test's files, with readBytes to read any file back whole;
 * copying is deleted so only one object ever removes the folder.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test, with small helpers to lay out files.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vt-players-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable
        // std::string.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // Owner permissions are added back first, so a test that chmods the folder away from its
        // owner cannot stop the removal; errors go to `ignored`.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::string full = *this / name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // Binary mode writes the bytes unchanged; any missing parent folders were made just above.
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string makeFolder(const std::string& name) const {
        std::filesystem::create_directories(*this / name);
        return *this / name;
    }

  private:
    std::string path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Gives an empty string when the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
