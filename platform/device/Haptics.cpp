#include "platform/device/Haptics.h"

#include <atomic>
#include <utility>

namespace dev {

namespace {

std::shared_ptr<FeedbackSink>& currentSink() {
    static std::shared_ptr<FeedbackSink> sink;
    return sink;
}

void deliver(const FeedbackEvent& event) {
    if (auto& sink = currentSink()) sink->play(event);
}

}  // namespace

void setFeedbackSink(std::shared_ptr<FeedbackSink> sink) { currentSink() = std::move(sink); }

FeedbackGenerator::FeedbackGenerator() {
    static std::atomic<std::uint64_t> next{1};
    identity_ = next++;
}

void FeedbackGenerator::emit(FeedbackEvent::Kind kind, int value) const { deliver({kind, value, identity_}); }

void playAlertSound(unsigned soundID) { deliver({FeedbackEvent::Kind::AlertSound, static_cast<int>(soundID), 0}); }

}  // namespace dev
