#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the TempDir goes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace support {

class TempDir {
public:
    // The folder is named <prefix>-XXXXXX; path() is empty when it could not be made.
    explicit TempDir(const std::string& prefix = "tillrider") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (char* p = ::mkdtemp(pattern.data())) path_ = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace support
