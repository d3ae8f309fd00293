#include "platform/photos/LibraryStore.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <span>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace photos::detail {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS albums (
    seq INTEGER PRIMARY KEY,
    id TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL UNIQUE,
    created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS assets (
    seq INTEGER PRIMARY KEY,
    id TEXT NOT NULL UNIQUE,
    file TEXT NOT NULL UNIQUE,
    format TEXT NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS memberships (
    album_id TEXT NOT NULL REFERENCES albums(id),
    asset_id TEXT NOT NULL REFERENCES assets(id),
    position INTEGER NOT NULL,
    PRIMARY KEY (album_id, asset_id));
)sql";

constexpr const char* kAssetColumns = "SELECT assets.id, file, format, width, height, created FROM assets ";

double secondsOf(fnd::WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

fnd::WallTime wallTimeOf(double seconds) {
    return fnd::WallTime(std::chrono::duration_cast<fnd::WallTime::duration>(std::chrono::duration<double>(seconds)));
}

Error makeError(int code, std::string description) { return Error{kErrorDomain, code, std::move(description)}; }

std::optional<std::string> sniffFormat(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 3> jpeg{0xFF, 0xD8, 0xFF};
    static constexpr std::array<std::uint8_t, 8> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto startsWith = [&](std::span<const std::uint8_t> magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (startsWith(jpeg)) return "jpg";
    if (startsWith(png)) return "png";
    return std::nullopt;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One asset of a change, ready to be written.
struct PreparedAsset {
    std::string id;
    std::string format;
    std::string bytes;
    int width = 0, height = 0;
    std::string fileName() const { return id + "." + format; }
};

// The bytes of an image file the library accepts, checked before anything is written.
std::optional<Error> describeImage(PreparedAsset& asset, const std::string& what) {
    auto format = sniffFormat(bytesOf(asset.bytes));
    auto size = format ? img::probeSize(bytesOf(asset.bytes)) : std::nullopt;
    if (!size) return makeError(kErrorInvalidResource, what + " is no JPEG or PNG image");
    asset.format = *format;
    asset.width = (*size)[0];
    asset.height = (*size)[1];
    return std::nullopt;
}

std::optional<Error> prepare(const AssetCreationRequest& request, PreparedAsset& asset) {
    asset.id = request.placeholderForCreatedAsset().localIdentifier;
    return std::visit(
        [&](const auto& source) -> std::optional<Error> {
            using Source = std::decay_t<decltype(source)>;
            if constexpr (std::is_same_v<Source, std::monostate>) {
                return makeError(kErrorInvalidResource, "the asset has no photo resource");
            } else if constexpr (std::is_same_v<Source, AssetCreationRequest::FromData>) {
                asset.bytes.assign(source.bytes.begin(), source.bytes.end());
                return describeImage(asset, "the data");
            } else if constexpr (std::is_same_v<Source, AssetCreationRequest::FromImage>) {
                const img::Image& image = source.image;
                // PNG has no orientation tag a reader can rely on: store the picture upright.
                auto png = img::encodePNG(image.orientation() == img::Orientation::Up ? image : image.upright());
                if (!png) return makeError(kErrorInvalidResource, "the image cannot be encoded");
                asset.bytes.assign(png->begin(), png->end());
                return describeImage(asset, "the image");
            } else {
                auto content = fnd::readFile(source.path);
                if (!content) return makeError(kErrorInvalidResource, "cannot read " + source.path.string());
                asset.bytes = std::move(*content);
                return describeImage(asset, source.path.string());
            }
        },
        request.source());
}

}  // namespace

// ---------------------------------------------------------------- SQLite

struct LibraryStore::Connection {
    sqlite3* db = nullptr;
    mutable std::mutex mutex;

    ~Connection() { sqlite3_close_v2(db); }

    std::string lastError() const { return sqlite3_errmsg(db); }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

namespace {

// Results that mean the index file itself is damaged, not that one call failed.
bool isDamage(int result) {
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

namespace {

// A prepared statement; every value reaches SQLite as a bound parameter.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        const int result = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
        ok_ = result == SQLITE_OK;
        damaged_ = isDamage(result);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        ok_ = ok_ && sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        ok_ = ok_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
        return *this;
    }
    Statement& bind(int index, double value) {
        ok_ = ok_ && sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
        return *this;
    }
    // True while a row is there. A failed step is no end of the rows: ok()
    // turns false, and damaged() tells whether the index is damaged.
    bool step() {
        if (!ok_) return false;
        const int result = sqlite3_step(statement_);
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            ok_ = false;
            damaged_ = isDamage(result);
        }
        return result == SQLITE_ROW;
    }
    // Runs a statement that returns no rows; true on success.
    bool run() {
        step();
        return ok_;
    }
    bool ok() const { return ok_; }
    bool damaged() const { return damaged_; }
    std::string text(int column) const {
        const auto* p = sqlite3_column_text(statement_, column);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(statement_, column)) : "";
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    double real(int column) const { return sqlite3_column_double(statement_, column); }

private:
    sqlite3_stmt* statement_ = nullptr;
    bool ok_ = false;
    bool damaged_ = false;
};

std::unique_ptr<LibraryStore::Connection> connect(const fs::path& file, std::string& error) {
    auto connection = std::make_unique<LibraryStore::Connection>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &connection->db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + connection->lastError();
        return nullptr;
    }
    sqlite3_busy_timeout(connection->db, 5000);
    if (!connection->exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;")) {
        error = "cannot set up " + file.string() + ": " + connection->lastError();
        return nullptr;
    }
    return connection;
}

// SQLite's quick check of every page of the index: "ok", or what is wrong.
std::optional<std::string> indexDamage(LibraryStore::Connection& connection) {
    Statement check(connection.db, "PRAGMA quick_check");
    std::string found;
    while (check.step())
        if (check.text(0) != "ok" && found.empty()) found = check.text(0);
    if (!check.ok()) return connection.lastError();
    if (!found.empty()) return found;
    return std::nullopt;
}

bool enableWal(LibraryStore::Connection& connection) {
    Statement pragma(connection.db, "PRAGMA journal_mode=WAL");
    return pragma.step() && pragma.text(0) == "wal";
}

Asset assetOfRow(const Statement& row, const fs::path& assetsFolder) {
    Asset asset;
    asset.localIdentifier = row.text(0);
    asset.file = assetsFolder / row.text(1);
    asset.format = row.text(2);
    asset.pixelWidth = static_cast<int>(row.integer(3));
    asset.pixelHeight = static_cast<int>(row.integer(4));
    asset.creationDate = wallTimeOf(row.real(5));
    return asset;
}

bool insertAsset(sqlite3* db, const PreparedAsset& asset, fnd::WallTime created) {
    Statement insert(db,
                     "INSERT INTO assets (id, file, format, width, height, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    return insert.bind(1, asset.id)
        .bind(2, asset.fileName())
        .bind(3, asset.format)
        .bind(4, std::int64_t{asset.width})
        .bind(5, std::int64_t{asset.height})
        .bind(6, secondsOf(created))
        .run();
}

void removeFiles(const std::vector<fs::path>& files) {
    std::error_code ec;
    for (const auto& file : files) fs::remove(file, ec);
}

}  // namespace

// ---------------------------------------------------------------- names

bool isAssetFileName(const std::string& name) {
    static const std::regex pattern("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(jpg|png)");
    return std::regex_match(name, pattern);
}

// fnd::writeFileAtomically writes ".<name>.tmp-..." beside its target.
bool isStrayTemporaryName(const std::string& name) {
    return name.starts_with('.') && name.find(".tmp-") != std::string::npos;
}

// ---------------------------------------------------------------- opening

std::unique_ptr<LibraryStore> LibraryStore::open(const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder / "assets", ec);
    if (ec) {
        error = "cannot create " + (folder / "assets").string() + ": " + ec.message();
        return nullptr;
    }
    std::unique_ptr<LibraryStore> store(new LibraryStore());
    store->folder_ = folder;
    const fs::path index = folder / "library.sqlite";
    store->writer_ = connect(index, error);
    if (!store->writer_) return nullptr;
    // A damaged index is left as it is, for repair: nothing is written into it
    // and no file of the folder is touched.
    if (auto damage = indexDamage(*store->writer_)) {
        error = index.string() + " is damaged: " + *damage;
        return nullptr;
    }
    if (!enableWal(*store->writer_) || !store->writer_->exec(kSchema)) {
        error = "cannot prepare " + index.string() + ": " + store->writer_->lastError();
        return nullptr;
    }
    store->reader_ = connect(index, error);
    if (!store->reader_) return nullptr;
    if (!store->sweepAssetsFolder()) {
        error = "cannot list the files of " + index.string() + ": " + store->writer_->lastError();
        return nullptr;
    }
    return store;
}

LibraryStore::~LibraryStore() = default;

bool LibraryStore::sweepAssetsFolder() {
    const fs::path assetsFolder = folder_ / "assets";
    std::set<std::string> indexed;
    {
        Statement files(writer_->db, "SELECT file FROM assets");
        while (files.step()) indexed.insert(files.text(0));
        if (!files.ok()) return false;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assetsFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (isStrayTemporaryName(name)) {
            fs::remove(entry.path(), ec);
            fnd::log("photo library: removed the stray temporary file " + name);
            continue;
        }
        if (!isAssetFileName(name) || indexed.contains(name)) continue;

        // Its rename happened and its commit did not: keep the photo.
        PreparedAsset orphan;
        orphan.id = name.substr(0, name.find('.'));
        auto content = fnd::readFile(entry.path());
        if (!content) continue;
        orphan.bytes = std::move(*content);
        if (describeImage(orphan, name)) {
            fnd::log("photo library: " + name + " is no image; left as it is");
            continue;
        }
        auto modified = fs::last_write_time(entry.path(), ec);
        const fnd::WallTime created =
            ec ? fnd::wallNow()
               : std::chrono::time_point_cast<fnd::WallTime::duration>(std::chrono::file_clock::to_sys(modified));
        if (insertAsset(writer_->db, orphan, created)) fnd::log("photo library: indexed the orphan file " + name);
        else fnd::log("photo library: cannot index " + name + ": " + writer_->lastError());
    }
    return true;
}

void LibraryStore::noteFailure(bool damaged, const std::string& message) const {
    if (!damaged) {
        fnd::log("photo library: " + message);
    } else if (!damaged_.exchange(true)) {
        fnd::log("photo library unavailable: " + (folder_ / "library.sqlite").string() + " is damaged: " + message);
    }
}

// ---------------------------------------------------------------- reading

std::vector<AssetCollection> LibraryStore::albums(const std::optional<std::string>& title) const {
    if (damaged_) return {};
    std::lock_guard lock(reader_->mutex);
    Statement query(reader_->db, title ? "SELECT id, title FROM albums WHERE title = ?1 ORDER BY seq"
                                       : "SELECT id, title FROM albums ORDER BY seq");
    if (title) query.bind(1, *title);
    std::vector<AssetCollection> found;
    while (query.step()) found.push_back({query.text(0), query.text(1)});
    if (!query.ok()) {
        noteFailure(query.damaged(), reader_->lastError());
        return {};
    }
    return found;
}

std::vector<Asset> LibraryStore::queryAssets(const char* sql, const std::string* parameter) const {
    if (damaged_) return {};
    std::lock_guard lock(reader_->mutex);
    Statement query(reader_->db, sql);
    if (parameter) query.bind(1, *parameter);
    std::vector<Asset> found;
    while (query.step()) found.push_back(assetOfRow(query, folder_ / "assets"));
    if (!query.ok()) {
        noteFailure(query.damaged(), reader_->lastError());
        return {};
    }
    return found;
}

std::vector<Asset> LibraryStore::assets() const {
    return queryAssets((std::string(kAssetColumns) + "ORDER BY seq").c_str(), nullptr);
}

std::vector<Asset> LibraryStore::assetsInAlbum(const std::string& albumId) const {
    return queryAssets((std::string(kAssetColumns) + "JOIN memberships ON memberships.asset_id = assets.id "
                                                     "WHERE memberships.album_id = ?1 ORDER BY memberships.position")
                           .c_str(),
                       &albumId);
}

std::optional<Asset> LibraryStore::asset(const std::string& id) const {
    auto found = queryAssets((std::string(kAssetColumns) + "WHERE assets.id = ?1").c_str(), &id);
    if (found.empty()) return std::nullopt;
    return found.front();
}

// ---------------------------------------------------------------- writing

LibraryStore::CommitResult LibraryStore::commit(const Changes& changes, const FaultHook& hook) {
    auto failure = [](Error error) { return CommitResult{false, std::move(error), false}; };
    if (damaged_) return failure(makeError(kErrorStorage, "the photo library is unavailable"));

    std::vector<PreparedAsset> prepared(changes.assetRequests().size());
    for (std::size_t i = 0; i < prepared.size(); ++i)
        if (auto error = prepare(changes.assetRequests()[i], prepared[i])) return failure(*error);

    std::vector<fs::path> written;
    for (const auto& asset : prepared) {
        const fs::path file = folder_ / "assets" / asset.fileName();
        std::string error;
        if (!fnd::writeFileAtomically(file, asset.bytes, &error)) {
            removeFiles(written);
            return failure(makeError(kErrorStorage, error));
        }
        written.push_back(file);
    }

    const FaultAction fault = hook ? hook(FaultPoint::BetweenFilesAndCommit) : FaultAction::Continue;
    if (fault == FaultAction::Kill) return CommitResult{false, std::nullopt, true};
    if (fault == FaultAction::Fail) {
        removeFiles(written);
        return failure(makeError(kErrorStorage, "the commit failed"));
    }

    sqlite3* db = writer_->db;
    // Any failure found to come from a damaged index makes the library unavailable.
    auto sqlError = [&] {
        const std::string message = writer_->lastError();
        if (isDamage(sqlite3_extended_errcode(db))) noteFailure(true, message);
        return makeError(kErrorStorage, message);
    };
    auto undo = [&](Error error) {
        writer_->exec("ROLLBACK");
        removeFiles(written);
        return failure(std::move(error));
    };
    if (!writer_->exec("BEGIN IMMEDIATE")) {
        removeFiles(written);
        return failure(sqlError());
    }

    const fnd::WallTime now = fnd::wallNow();
    for (const auto& asset : prepared)
        if (!insertAsset(db, asset, now)) return undo(sqlError());

    // Album placeholders resolve to the album that holds the title, old or new.
    std::map<std::string, std::string> albumOf;
    for (const auto& request : changes.albumRequests()) {
        const std::string& id = request.album().localIdentifier;
        if (request.titleToCreate().empty()) {
            if (!albumOf.contains(id)) albumOf[id] = id;
            continue;
        }
        Statement existing(db, "SELECT id FROM albums WHERE title = ?1");
        existing.bind(1, request.titleToCreate());
        if (existing.step()) {
            albumOf[id] = existing.text(0);
        } else {
            if (!existing.ok()) return undo(sqlError());
            Statement insert(db, "INSERT INTO albums (id, title, created) VALUES (?1, ?2, ?3)");
            if (!insert.bind(1, id).bind(2, request.titleToCreate()).bind(3, secondsOf(now)).run())
                return undo(sqlError());
            albumOf[id] = id;
        }
    }

    for (const auto& request : changes.albumRequests()) {
        const std::string& album = albumOf[request.album().localIdentifier];
        Statement known(db, "SELECT 1 FROM albums WHERE id = ?1");
        if (!known.bind(1, album).step())
            return undo(makeError(kErrorNotFound, "no album " + album + " in the library"));
        for (const auto& placeholder : request.addedAssets()) {
            Statement add(db,
                          "INSERT OR IGNORE INTO memberships (album_id, asset_id, position) "
                          "SELECT ?1, ?2, COALESCE(MAX(position), -1) + 1 FROM memberships WHERE album_id = ?1");
            if (!add.bind(1, album).bind(2, placeholder.localIdentifier).run()) return undo(sqlError());
        }
    }

    if (!writer_->exec("COMMIT")) return undo(sqlError());
    return CommitResult{true, std::nullopt, false};
}

}  // namespace photos::detail
