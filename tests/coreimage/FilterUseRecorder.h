#pragma once
// Records every filter lookup and key set while it lives, for the tests that
// walk the treatments through the filter registry.

#include <set>
#include <string>
#include <vector>

#include "platform/coreimage/Filter.h"

namespace citest {

class FilterUseRecorder {
public:
    FilterUseRecorder() {
        ci::setFilterUseObserver([this](const ci::FilterUse& use) { uses_.push_back(use); });
    }
    ~FilterUseRecorder() { ci::setFilterUseObserver({}); }
    FilterUseRecorder(const FilterUseRecorder&) = delete;
    FilterUseRecorder& operator=(const FilterUseRecorder&) = delete;

    std::size_t count() const { return uses_.size(); }
    void clear() { uses_.clear(); }
    // "CIName" for an unknown filter, "CIName inputKey" for a key it does not declare; each once.
    std::set<std::string> undeclared() const {
        std::set<std::string> names;
        for (const ci::FilterUse& use : uses_)
            if (!use.declared) names.insert(use.key.empty() ? use.filter : use.filter + " " + use.key);
        return names;
    }

private:
    std::vector<ci::FilterUse> uses_;
};

// The set as one line, for a failure message.
inline std::string joined(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace citest
