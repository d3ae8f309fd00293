#include "platform/device/Location.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace dev {

struct LocationManager::State {
    LocationManager* owner = nullptr;
    LocationSimulation* world = nullptr;
    LocationManagerDelegate* delegate = nullptr;
    double desiredAccuracy = 100.0;
    bool updating = false;
    std::optional<Location> last;
};

namespace {

std::optional<double> parseDegrees(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool authorizes(LocationAuthorizationStatus status) {
    return status == LocationAuthorizationStatus::AuthorizedAlways ||
           status == LocationAuthorizationStatus::AuthorizedWhenInUse;
}

bool mayDeliver(const LocationSimulation& world) {
    return world.servicesEnabled() && authorizes(world.authorizationStatus());
}

// Delivers on a later turn, and only what may still be delivered then.
void deliverLater(const std::weak_ptr<LocationManager::State>& weak, Location location) {
    fnd::RunLoop::main().post([weak, location] {
        auto state = weak.lock();
        if (!state || !state->updating || !mayDeliver(*state->world)) return;
        state->last = location;
        if (state->delegate) state->delegate->locationManagerDidUpdateLocations(*state->owner, {location});
    });
}

}  // namespace

std::optional<Coordinate> parseCoordinate(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto latitude = parseDegrees(text.substr(0, comma));
    auto longitude = parseDegrees(text.substr(comma + 1));
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
    return Coordinate{*latitude, *longitude};
}

LocationManager::LocationManager(LocationSimulation* world) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->world = world ? world : &LocationSimulation::shared();
    state_->world->registerManager(state_);
}

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() { return LocationSimulation::shared().servicesEnabled(); }

LocationAuthorizationStatus LocationManager::authorizationStatus() const {
    return state_->world->authorizationStatus();
}

void LocationManager::requestWhenInUseAuthorization() {
    state_->world->answerRequest(LocationAuthorizationStatus::AuthorizedWhenInUse);
}

void LocationManager::requestAlwaysAuthorization() {
    state_->world->answerRequest(LocationAuthorizationStatus::AuthorizedAlways);
}

void LocationManager::setDelegate(LocationManagerDelegate* delegate) { state_->delegate = delegate; }
void LocationManager::setDesiredAccuracy(double metres) { state_->desiredAccuracy = metres; }
double LocationManager::desiredAccuracy() const { return state_->desiredAccuracy; }
bool LocationManager::isUpdatingLocation() const { return state_->updating; }
std::optional<Location> LocationManager::location() const { return state_->last; }

void LocationManager::startUpdatingLocation() {
    if (state_->updating) return;
    state_->updating = true;
    const auto& position = state_->world->position();
    if (mayDeliver(*state_->world) && position) deliverLater(state_, Location{*position, 0, 5, fnd::wallNow()});
}

void LocationManager::stopUpdatingLocation() { state_->updating = false; }

LocationSimulation& LocationSimulation::shared() {
    static LocationSimulation simulation;
    return simulation;
}

void LocationSimulation::registerManager(const std::shared_ptr<LocationManager::State>& state) {
    std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
    managers_.push_back(state);
}

void LocationSimulation::setServicesEnabled(bool enabled) {
    servicesEnabled_ = enabled;
    deliverToUpdating();
}

void LocationSimulation::setAuthorizationStatus(LocationAuthorizationStatus status) {
    if (status == status_) return;
    status_ = status;
    notifyAuthorizationChange();
    deliverToUpdating();
}

void LocationSimulation::setPosition(std::optional<Coordinate> position) {
    position_ = position;
    deliverToUpdating();
}

void LocationSimulation::reset() {
    servicesEnabled_ = true;
    status_ = LocationAuthorizationStatus::NotDetermined;
    grants_ = true;
    position_.reset();
}

void LocationSimulation::answerRequest(LocationAuthorizationStatus grantedLevel) {
    if (status_ != LocationAuthorizationStatus::NotDetermined || !servicesEnabled_) return;
    setAuthorizationStatus(grants_ ? grantedLevel : LocationAuthorizationStatus::Denied);
}

void LocationSimulation::deliverToUpdating() {
    if (!mayDeliver(*this) || !position_) return;
    const Location location{*position_, 0, 5, fnd::wallNow()};
    for (const auto& weak : managers_)
        if (auto state = weak.lock(); state && state->updating) deliverLater(weak, location);
}

void LocationSimulation::notifyAuthorizationChange() {
    for (const auto& weak : managers_) {
        fnd::RunLoop::main().post([weak] {
            if (auto state = weak.lock(); state && state->delegate)
                state->delegate->locationManagerDidChangeAuthorization(*state->owner);
        });
    }
}

}  // namespace dev
