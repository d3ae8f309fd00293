#pragma once
// Location services. A desktop has no receiver: the position is fixed or
// scripted (from a setting, the command line or a test) and none by default.
// Answers and updates reach the delegates on a later turn of the main loop.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/DateStamp.h"

namespace dev {

struct Coordinate {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    bool operator==(const Coordinate&) const = default;
};

struct Location {
    Coordinate coordinate;
    double altitude = 0;
    double horizontalAccuracy = 5;  // metres
    fnd::WallTime timestamp;
};

// "latitude,longitude" in decimal degrees, within -90..90 and -180..180.
std::optional<Coordinate> parseCoordinate(std::string_view text);

// The platform's numbering.
enum class LocationAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

inline constexpr double kLocationAccuracyBest = -1.0;

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>&) {}
    virtual void locationManagerDidChangeAuthorization(LocationManager&) {}
};

class LocationSimulation;

class LocationManager {
public:
    // Lives in `world`, or in the shared simulation when none is given; the
    // world must outlive the manager.
    explicit LocationManager(LocationSimulation* world = nullptr);
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool locationServicesEnabled();
    LocationAuthorizationStatus authorizationStatus() const;
    // Only a status not yet determined is asked; the answer comes from the simulation.
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    // Not owned; it must outlive the manager or be cleared first.
    void setDelegate(LocationManagerDelegate* delegate);
    void setDesiredAccuracy(double metres);
    double desiredAccuracy() const;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const;
    // The last location delivered to this manager; none before the first.
    std::optional<Location> location() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The simulated world the managers read: the shared one, or one of their own. Main thread.
class LocationSimulation {
public:
    static LocationSimulation& shared();

    void setServicesEnabled(bool enabled);
    bool servicesEnabled() const { return servicesEnabled_; }
    // The status every manager reports (the user's answer is app-wide).
    void setAuthorizationStatus(LocationAuthorizationStatus status);
    LocationAuthorizationStatus authorizationStatus() const { return status_; }
    // What a request not yet determined is answered: granted gives the level
    // asked for, refused gives Denied.
    void setGrantsRequests(bool grants) { grants_ = grants; }
    bool grantsRequests() const { return grants_; }

    // The device's position; updating managers receive each change.
    void setPosition(std::optional<Coordinate> position);
    const std::optional<Coordinate>& position() const { return position_; }

    // Back to a desktop without a position: services on, nothing asked yet,
    // requests granted.
    void reset();

private:
    friend class LocationManager;
    void answerRequest(LocationAuthorizationStatus grantedLevel);
    void deliverToUpdating();
    void notifyAuthorizationChange();
    void registerManager(const std::shared_ptr<LocationManager::State>& state);

    bool servicesEnabled_ = true;
    LocationAuthorizationStatus status_ = LocationAuthorizationStatus::NotDetermined;
    bool grants_ = true;
    std::optional<Coordinate> position_;
    std::vector<std::weak_ptr<LocationManager::State>> managers_;
};

}  // namespace dev
