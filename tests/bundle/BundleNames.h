#pragma once
// What the program and its engines load from the bundle, written out here by
// hand so that a slip of the art generator or of an authored text shows up
// against an independent list.

#include <string>
#include <vector>

namespace bundle_test {

// Vica skins: the default and the twelve that the info pages can select.
inline const std::string kDefaultSkin = "vordel";
inline const std::vector<std::string> kSelectableSkins = {
    "bouldor_supra", "luckyfloy_essel", "milonta_quil", "monique_m3",    "paula_laurel", "konoff_mc",
    "nixtol_am",     "aggapatix_4k",    "axelbadt_y",   "luckyfloy_now", "konoff_sevan", "oldlymp_ksa",
};
// Files of a skin folder besides its eight frame pieces under "viewfinder/".
inline const std::vector<std::string> kSkinPngs = {"trigger.png", "lens_selector.png"};
inline const std::vector<std::string> kSkinJpegs = {"back.jpg", "underneath.jpg"};

// The eight frame pieces, in drawing order (skins and frameskins alike).
inline const std::vector<std::string> kPieces = {"tlc", "tb", "trc", "rb", "brc", "bb", "blc", "lb"};

// Frameskins: every row of the frameskin table but "none"; art in variant "1".
inline const std::vector<std::string> kFrameskins = {
    "paula6", "diametal1", "tinbo1",  "cardy1", "blahite",    "forfi",  "kaddo",   "redbo",   "barberbox", "oldaps",
    "whidu",  "inimini",   "polabox", "whix",   "softmousse", "apsend", "foldbox", "widebak", "rawbit",    "blubble",
};
inline const std::vector<std::string> kFrameskinNumberKeys = {
    "frame_factor", "image_percentage", "margin_left_px", "margin_right_px", "margin_top_px", "margin_bottom_px"};
inline const std::vector<std::string> kFrameskinTextKeys = {"skin_name", "description"};

// Films: code and family folder, in the order of the filmulator table.
struct Film {
    std::string code;
    std::string family;
};
inline const std::vector<Film> kFilms = {
    {"KD T32", "kaddo"},       {"FJ N02", "fudje"},        {"KD H02", "kaddo"},       {"ME DCC", "monique"},
    {"PL LRL", "paula"},       {"KD C100", "kaddo"},       {"QQ C1600", "qonqa"},     {"KD V3x", "kaddo"},
    {"FJ IX MINI", "fudje"},   {"KD C100n", "kaddo"},      {"KD APSnul200", "kaddo"}, {"RD BUG col200", "ranedow"},
    {"KD might ccd", "kaddo"}, {"FJ haps400 NX", "fudje"}, {"KD Adent 100", "kaddo"}, {"KD Adent 200plus", "kaddo"},
    {"QQ berg", "qonqa"},      {"QQ blewd 140", "qonqa"},  {"RD Papire", "ranedow"},  {"KD Adav200", "kaddo"},
    {"shuffle", "shuffle"},
};
inline const std::string kDefaultLogo = "filmulators/monique/logo.jpg";

// Film textures the engine reads by a fixed path.
inline const std::vector<std::string> kFixedTextures = {
    "filmulators/kaddo/kaddo_teem_3200.jpg",
    "filmulators/fudje/fudje_nextoya_aps_expired_19y.jpg",
    "filmulators/kaddo/kaddo_heylight_100_8y_expired.jpg",
    "filmulators/monique/full_comp_monique_m3.jpg",
    "filmulators/paula/paula-print-blank.jpg",
    "filmulators/kaddo/kaddo_color_100_exp14y.jpg",
    "filmulators/qonqa/qonqa_1600_26ye.jpg",
    "filmulators/kaddo/kaddo_whizz_3_50t.jpg",
    "filmulators/fudje/fudje_ix_mini_blank3.jpg",
    "filmulators/kaddo/kaddo color 100 exp22y.jpg",
    "filmulators/ranedow/RD BUG col200/random_weird_film_noise_2.jpg",
    "filmulators/kaddo/KD might ccd/flatwhite-blank-noise.jpg",
};
// Folders the engine draws a texture from: files "1.jpg" up to the count.
struct TextureFolder {
    std::string folder;
    int count;
};
inline const std::vector<TextureFolder> kTextureFolders = {
    {"filmulators/kaddo/KD APSnul200/", 13}, {"filmulators/fudje/FJ haps400 NX/", 7},
    {"filmulators/kaddo/KD Adent 100/", 8},  {"filmulators/kaddo/KD Adent 200plus/", 8},
    {"filmulators/qonqa/QQ berg/", 4},       {"filmulators/qonqa/QQ blewd 140/", 5},
    {"filmulators/ranedow/RD Papire/", 22},  {"filmulators/kaddo/KD Adav200/", 7},
};

// Insaturators: every row of the insaturator table but "none".
inline const std::vector<std::string> kInsaturators = {
    "nerve",   "dolce",    "bewi",   "booty",      "sqare",     "geoh",        "ouibak",  "moop",
    "dnaz",    "nethesca", "darked", "maplaid",    "arguable",  "rondy",       "rib on",  "regerts",
    "safrano", "AchDr",    "semi",   "morkmall",   "habaen",    "bomber baba", "komop",   "isla",
    "Ondo",    "Herate",   "gulbul", "karbad bob", "crunneshy", "cainswoe",    "shuffle",
};

// Still pictures of the simulated lenses, the heading and the buttons.
inline const std::vector<std::string> kStills = {"back_wide.jpg", "back_ultrawide.jpg", "back_tele.jpg",
                                                 "front_wide_1000xpx.jpg"};
inline const std::string kTitle = "vordel_title.png";
inline const std::string kPreferencesButton = "preferences_300x300px.png";
// The profile picture of the preferences page; that page may be shown with the
// bundle root or its "html" folder as base.
inline const std::vector<std::string> kProfilePictures = {"vordel_x180px.png", "html/vordel_x180px.png"};

// Info pages. Request-loaded pages are shown raw: their markers would never be expanded.
struct Page {
    std::string name;
    bool requestLoaded;
};
inline const std::vector<Page> kPages = {
    {"00_welcome", false}, {"01_insaturators", false}, {"02_filmulators", false}, {"03_frameskins", false},
    {"04_vicas", false},   {"05_camera_bag", false},   {"99_about_author", true}, {"100_user_manual", true},
};
inline const std::string kPreferencesPage = "preferences.html";
inline const std::string kVicasPage = "04_vicas";

// Link keys of the pages, besides "selectskin." + a selectable skin.
inline const std::string kCloseKey = "infoWindowWebView.close window";
inline const std::vector<std::string> kNavigationKeys = {"welcome",     "user_manual", "insaturators",
                                                         "filmulators", "about",       "frameskins",
                                                         "vicas",       "camera_bag",  "set profiles"};
inline const std::vector<std::string> kOtherKeys = {"preferences", "remove skin"};
inline const std::string kSelectSkinPrefix = "selectskin.";
inline const std::string kProfileMarker = "profile_1_settings";

// Localisation keys: the alerts, titles and labels the program looks up.
// "=" is one of the ratio labels too, but no table line can hold it as a key;
// it shows as itself, which is what it should show.
inline const std::vector<std::string> kLocalizationKeys = {
    // start-up and capture alerts
    "new version",
    "authorize camera",
    "authorize album access",
    "please wait",
    "camera error",
    "capturing...",
    "full capture",
    "processing",
    "capture done",
    "separate photo",
    "no picture",
    // output kinds and borders (button titles, digests)
    "multi",
    "separate",
    "simple",
    "skin",
    "off",
    // lens sides and types (lens buttons, digests)
    "back",
    "front",
    "wide",
    "ultrawide",
    "tele",
    // input submenu titles
    "square",
    "4/3",
    "3/2",
    "2",
    "3",
    // output submenu: topics, ratio labels, file types, borders, film states
    "ratio",
    "file",
    "frameskin",
    "filmulator",
    "IG",
    "5/4",
    "png",
    "jpg max",
    "jpg med",
    "jpg low",
    "jpg min",
    "on",
    "select",
    // submenu alerts
    "input ratio",
    "output settings",
    "output ratio",
    "file type",
    "output border",
    "output filmulator",
    "separate ratio",
    "multi ratio",
    "separate to png",
    "separate to jpg max",
    "separate to jpg med",
    "separate to jpg low",
    "separate to jpg min",
    "multi to png",
    "multi to jpg f",
    "multi to jpg m",
    "multi to jpg l",
    "multi to jpg 0",
    "simple border",
    // presets and guides
    "swipe left",
    "swipe right",
    "preset",
    "ref guides on",
    "ref",
    "ref guides off",
};
// A word marker of a page shows the note under "note " + the word.
inline const std::string kNoteKeyPrefix = "note ";

// The settings page: every global setting the user sets outside the program.
struct Setting {
    std::string key;
    std::string type;                 // "choice", "number" or "toggle"
    std::vector<std::string> values;  // choices only
    std::string defaultValue;         // "false" for the toggle
};
inline const std::vector<Setting> kSettings = {
    {"save_original_copy_preference", "choice", {"no", "full_size", "cropped"}, "no"},
    {"swipe_down_trigger_preference", "choice", {"darkcam", "preview_cam"}, "preview_cam"},
    {"auto_hide_inputs_preference", "choice", {"off", "dwarf"}, "off"},
    {"frame_size_preference", "choice", {"5_%", "10_%", "100_pixels", "250_pixels"}, "5_%"},
    {"photo_size_preference",
     "choice",
     {"megapixel", "max_over_min", "min_over_max", "compromise_max_and_min"},
     "megapixel"},
    {"megapixel_photo_size_preference", "number", {}, "24"},
    {"maximum_pixel_dimension_preference", "number", {}, "3000"},
    {"minimum_pixel_dimension_preference", "number", {}, "3000"},
    {"save_GPS_coordinates", "toggle", {}, "false"},
};

}  // namespace bundle_test
