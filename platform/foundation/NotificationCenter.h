#pragma once
// Observers by notification name, delivered synchronously in registration order.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

struct Notification {
    std::string name;
    std::map<std::string, std::string> userInfo;
};

// Names the platform posts and the application observes.
inline constexpr const char* kApplicationWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillResignActive = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kDeviceOrientationDidChange = "UIDeviceOrientationDidChangeNotification";

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    Token addObserver(const std::string& name, Observer fn);
    void removeObserver(Token token);
    void removeAll();
    // Delivers to the observers registered at the moment of posting; one removed
    // during the delivery is not called afterwards.
    void post(const std::string& name, std::map<std::string, std::string> userInfo = {});
    std::size_t observerCount(const std::string& name) const;

private:
    // Shared so a delivery in progress keeps its observer alive when it is removed.
    struct Entry {
        Token token;
        std::string name;
        std::shared_ptr<const Observer> fn;
    };
    bool isRegistered(Token token) const;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace fnd
