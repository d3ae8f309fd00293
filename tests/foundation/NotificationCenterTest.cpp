#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fnd::Notification;
using fnd::NotificationCenter;

TEST(NotificationCenter, DeliversByNameInRegistrationOrder) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("rotate", [&](const Notification& n) { calls.push_back("first " + n.userInfo.at("to")); });
    center.addObserver("other", [&](const Notification&) { calls.push_back("other"); });
    center.addObserver("rotate", [&](const Notification& n) { calls.push_back("second " + n.name); });
    center.post("rotate", {{"to", "left"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"first left", "second rotate"}));
    EXPECT_EQ(center.observerCount("rotate"), 2u);
    center.post("nobody listens");
    EXPECT_EQ(calls.size(), 2u);
}

TEST(NotificationCenter, ChangesDuringDelivery) {
    NotificationCenter center;
    std::vector<std::string> calls;
    NotificationCenter::Token second = 0;
    NotificationCenter::Token self = 0;
    self = center.addObserver("n", [&](const Notification&) {
        calls.push_back("removes");
        center.removeObserver(second);  // not called afterwards
        center.removeObserver(self);    // removing itself while running is fine
        center.addObserver("n", [&](const Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("n", [&](const Notification&) { calls.push_back("removed"); });
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"removes"}));  // one added during delivery waits for the next post
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"removes", "added"}));
}

TEST(NotificationCenter, RemoveAllDuringDeliveryStopsIt) {
    NotificationCenter center;
    int calls = 0;
    center.addObserver("n", [&](const Notification&) {
        ++calls;
        center.removeAll();
    });
    center.addObserver("n", [&](const Notification&) { ++calls; });
    center.post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("n"), 0u);
    center.removeObserver(12345);  // unknown tokens are ignored
}

TEST(NotificationCenter, DefaultCenterIsShared) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
