#pragma once
// A fuzz target's own folder for the life of the process, removed as it
// exits; /tmp itself when none can be made.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

class ProcessFolder {
public:
    explicit ProcessFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            made_ = true;
        }
    }
    ~ProcessFolder() {
        std::error_code ignored;
        if (made_) std::filesystem::remove_all(path_, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_ = "/tmp";
    bool made_ = false;
};

}  // namespace fuzzing
