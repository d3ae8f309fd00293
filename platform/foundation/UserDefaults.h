#pragma once
// The settings store: string keys, typed values (text, integer, real, Boolean),
// persisted as one JSON object written through a temporary file and a rename.
// Each value keeps its JSON type: texts as strings, integers as integers, reals
// as numbers with a point or an exponent, Booleans as true/false; a real that
// JSON cannot write (infinite, NaN) is stored as {"real": "inf"}.
// A file that cannot be read, is no regular file (a FIFO, a folder, ...), is
// larger than 4 MB or holds anything else is kept aside as
// <file>.damaged-<yyMMdd-HHmmss>, logged, and the store starts empty; when it
// cannot be moved aside, the store never writes over it. Keys must be valid
// UTF-8; another key is refused with one line. Opening removes the stale
// temporaries of interrupted writes in the file's folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fnd {

class UserDefaults {
public:
    using Value = std::variant<std::string, std::int64_t, double, bool>;

    // An empty path keeps the store in memory only.
    explicit UserDefaults(std::filesystem::path file = {});
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Reads: a missing key gives no text, 0, 0.0 or false.
    // stringForKey of a number gives its decimal text (an integer "24", a real
    // by numberText), of a Boolean "1" or "0".
    std::optional<std::string> stringForKey(const std::string& key) const;
    // A text is parsed for a leading integer after blanks (0 when it has none,
    // clamped when it overflows); a real is truncated.
    std::int64_t integerForKey(const std::string& key) const;
    // A text is parsed for a leading finite number after blanks, else 0.
    double doubleForKey(const std::string& key) const;
    // A text is true when it starts (after blanks) with Y, y, T, t or a
    // non-zero integer; a number when it is not 0.
    bool boolForKey(const std::string& key) const;
    std::optional<Value> objectForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;

    void setString(const std::string& key, const std::string& value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void removeObjectForKey(const std::string& key);

    // Writes the store when it changed since the last write (creating its
    // folder); true on success. The destructor does it too.
    bool synchronize();

    std::vector<std::string> keys() const;
    const std::map<std::string, Value>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void keepDamagedFileAside(const std::string& reason);
    void set(const std::string& key, Value value);
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool writable_ = true;  // false while a damaged file could not be moved aside
};

}  // namespace fnd
