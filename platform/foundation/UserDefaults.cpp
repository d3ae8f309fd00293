/*
 * Keeps settings as typed values in a map and stores them as one JSON object in a file. The
 * constructor loads the file, the typed getters convert whatever type is held to the one asked
 * for, and the setters change only the map and mark it dirty. synchronize() writes the whole map
 * when it is dirty, and the destructor calls it a last time. A file that cannot be read as
 * settings is renamed out of the way; if that fails, saving is switched off so that its content
 * survives.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DateStamp.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace fnd {

namespace {

using Json = nlohmann::json;

// Far above any settings the program keeps; a larger file is no settings file.
constexpr std::size_t kMaxFileBytes = 4 << 20;
using Value = UserDefaults::Value;

// Merges several lambdas into one visitor for std::visit. The calls below give one lambda per type
// a Value can hold, and the exact match wins, so a bool does not end up in the integer branch.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

// The leading integer of a text, as the platform's integer reading of a text.
std::int64_t leadingInteger(std::string_view text) {
    // Reads blanks, one optional sign, then digits up to the first other character: " -42px" gives
    // -42, and text without leading digits gives 0.
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        const int digit = c - '0';
        // Tested before multiplying, as signed overflow is undefined. With a magnitude of
        // 922337203685477580 a next digit of 7 still fits, while 8 exceeds the limit and returns
        // the largest value, or the smallest for a negative text.
        if (magnitude > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

double leadingReal(std::string_view text) {
    text = skipBlanks(text);
    // std::from_chars takes no leading plus, so it is removed here. In "+-5" it is kept, which
    // makes the parse fail and give 0 instead of -5.
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", and reports an error for a number out of range such
    // as "1e999"; all of these give 0. Text after the number is ignored, so "3.5kg" gives 3.5.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// "YES", "true", "1", "007" are true; "no", "0", "" are false.
bool leadingTruth(std::string_view text) {
    text = skipBlanks(text);
    if (text.empty()) return false;
    if (std::string_view("YyTt").find(text.front()) != std::string_view::npos) return true;
    // After the sign and the zeros, the next character must be a digit from 1 to 9: "-0012" leaves
    // "12" and is true, "+0" leaves nothing and is false.
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    while (text.starts_with('0')) text.remove_prefix(1);
    return !text.empty() && text.front() >= '1' && text.front() <= '9';
}

std::int64_t truncatedInteger(double v) {
    if (std::isnan(v)) return 0;
    // This literal rounds to 2^63 as a double, one above the largest integer. Comparing with >=
    // therefore catches exactly the values whose cast below would be undefined. The fraction is
    // dropped toward zero: -2.9 gives -2.
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

Json toJson(const Value& value) {
    return std::visit(Overloaded{
                          [](const std::string& s) { return Json(s); },
                          [](std::int64_t i) { return Json(i); },
                          [](bool b) { return Json(b); },
                          [](double d) {
                              if (std::isfinite(d)) return Json(d);
                              // JSON has no number for these values, so they are stored as an
                              // object with one member, such as {"real": "-inf"}, which fromJson()
                              // turns back into the double.
                              return Json{{"real", std::isnan(d) ? "nan" : d < 0 ? "-inf" : "inf"}};
                          },
                      },
                      value);
}

std::optional<Value> fromJson(const Json& json) {
    switch (json.type()) {
    case Json::value_t::string: return Value(json.get<std::string>());
    case Json::value_t::boolean: return Value(json.get<bool>());
    case Json::value_t::number_integer: return Value(json.get<std::int64_t>());
    // The JSON parser gives non-negative integers this type and negative ones the signed type, so
    // an ordinary 5 arrives here. A number above the signed range is refused rather than wrapped
    // to a negative one.
    case Json::value_t::number_unsigned: {
        const auto u = json.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return Value(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return Value(json.get<double>());
    case Json::value_t::object: {
        // Only the exact shape written by toJson() is accepted. The contains() test must come
        // before the lookup, since operator[] on a const object requires the key to exist.
        if (json.size() != 1 || !json.contains("real") || !json["real"].is_string()) return std::nullopt;
        const std::string& text = json["real"].get_ref<const std::string&>();
        if (text == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (text == "inf") return Value(std::numeric_limits<double>::infinity());
        if (text == "-inf") return Value(-std::numeric_limits<double>::infinity());
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // An empty path makes a store that lives in memory only: nothing is loaded, and synchronize()
    // reports success without writing.
    if (file_.empty()) return;
    sweepStaleTemporaries(file_.has_parent_path() ? file_.parent_path() : std::filesystem::path("."));
    load();
}

// The result is dropped, so a caller who needs to know whether the changes were saved must call
// synchronize() before this.
UserDefaults::~UserDefaults() { synchronize(); }

void UserDefaults::load() {
    const RegularFileRead read = readRegularFile(file_, kMaxFileBytes);
    if (!read.content) {
        // Content may be absent without a refusal; then the store just starts empty and nothing is
        // moved.
        if (!read.refusal.empty()) keepDamagedFileAside(read.refusal);
        return;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    const Json json = Json::parse(*read.content, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        keepDamagedFileAside("it is not a JSON object");
        return;
    }
    // Values are gathered apart and handed over only when all have converted. A single unsupported
    // one, such as an array or null, rejects the whole file and leaves values_ as it was.
    std::map<std::string, Value> loaded;
    for (const auto& [key, stored] : json.items()) {
        auto value = fromJson(stored);
        if (!value) {
            keepDamagedFileAside("the value of \"" + key + "\" has no settings type");
            return;
        }
        loaded.emplace(key, std::move(*value));
    }
    values_ = std::move(loaded);
}

void UserDefaults::keepDamagedFileAside(const std::string& reason) {
    const std::string base = file_.string() + ".damaged-" + dateStamp(wallNow());
    std::filesystem::path aside = base;
    std::error_code ec;
    // Looks for a free name, since a rename can replace an existing file: first the base, then
    // "-2", "-3" and so on. symlink_status does not follow links, so a dangling link counts as
    // taken too.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        // From here on synchronize() refuses to write changes, though they still work in memory.
        writable_ = false;
        log("settings: " + file_.string() + " is damaged (" + reason + ") and cannot be moved aside (" + ec.message() +
            "); it will not be written over");
        return;
    }
    log("settings: " + file_.string() + " is damaged (" + reason + "); kept as " + aside.string() + ", starting empty");
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return std::visit(Overloaded{
                          [](const std::string& s) { return s; },
                          [](std::int64_t i) { return std::to_string(i); },
                          [](double d) { return numberText(d); },
                          [](bool b) { return std::string(b ? "1" : "0"); },
                      },
                      found->second);
}

// A missing key gives 0, the same as a stored 0; hasKey() tells the two apart. The same holds for
// the double and bool readings.
std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return 0;
    return std::visit(Overloaded{
                          [](const std::string& s) { return leadingInteger(s); },
                          [](std::int64_t i) { return i; },
                          [](double d) { return truncatedInteger(d); },
                          [](bool b) { return std::int64_t(b ? 1 : 0); },
                      },
                      found->second);
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return 0.0;
    // An integer beyond 2^53 may be rounded here, as a double cannot hold all of them.
    return std::visit(Overloaded{
                          [](const std::string& s) { return leadingReal(s); },
                          [](std::int64_t i) { return static_cast<double>(i); },
                          [](double d) { return d; },
                          [](bool b) { return b ? 1.0 : 0.0; },
                      },
                      found->second);
}

bool UserDefaults::boolForKey(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return false;
    return std::visit(Overloaded{
                          [](const std::string& s) { return leadingTruth(s); },
                          [](std::int64_t i) { return i != 0; },
                          [](double d) { return d != 0.0; },
                          [](bool b) { return b; },
                      },
                      found->second);
}

std::optional<UserDefaults::Value> UserDefaults::objectForKey(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

bool UserDefaults::hasKey(const std::string& key) const { return values_.count(key) > 0; }

void UserDefaults::set(const std::string& key, Value value) {
    // The file is JSON, whose keys are UTF-8: two other keys would be written
    // as the same replaced text, and one of their values lost.
    if (!isValidUtf8(key)) {
        log("settings: a key that is not valid UTF-8 is not stored");
        return;
    }
    // The value is copied, not moved, because it is still needed below when the key already
    // exists.
    auto [place, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        // Equality covers the type as well as the content, so replacing integer 1 by true is a
        // change. An equal value leaves the store clean and saves a write; a NaN never equals
        // itself and so marks it dirty each time.
        if (place->second == value) return;
        place->second = std::move(value);
    }
    dirty_ = true;
}

// Naming Value here fixes the stored type by the setter called, which decides how the value is
// written to the file.
void UserDefaults::setString(const std::string& key, const std::string& value) { set(key, Value(value)); }
void UserDefaults::setInteger(const std::string& key, std::int64_t value) { set(key, Value(value)); }
void UserDefaults::setDouble(const std::string& key, double value) { set(key, Value(value)); }
void UserDefaults::setBool(const std::string& key, bool value) { set(key, Value(value)); }

void UserDefaults::removeObjectForKey(const std::string& key) {
    // Removing a key that is not there causes no write.
    if (values_.erase(key) > 0) dirty_ = true;
}

bool UserDefaults::synchronize() {
    // Comes before the check of writable_, so a store without changes reports success even when
    // its file must not be touched.
    if (file_.empty() || !dirty_) return true;
    if (!writable_) return false;
    Json json = Json::object();
    for (const auto& [key, value] : values_) json[key] = toJson(value);
    // Text that is no valid UTF-8 is written with replacement characters
    // rather than failing the whole store.
    const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    std::error_code ec;
    // The error code is not examined here; success is judged by the write that follows.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!writeFileAtomically(file_, text, &error)) {
        log("settings: not saved: " + error);
        return false;
    }
    // Cleared only after a successful write, so a failed save is tried again by the next call.
    dirty_ = false;
    return true;
}

std::vector<std::string> UserDefaults::keys() const {
    std::vector<std::string> names;
    names.reserve(values_.size());
    // The map is ordered by key, so the names come out sorted.
    for (const auto& entry : values_) names.push_back(entry.first);
    return names;
}

}  // namespace fnd
