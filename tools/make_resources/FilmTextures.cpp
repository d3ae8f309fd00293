// The film textures of the filmulators. Each is drawn for the blend its film
// uses: bases near 0.5 for hard light and overlay (0.5 leaves the picture as
// it is, so only the film's faults show), mid tones for soft light, a light
// grey for screen and minimum, mid-tone papers for luminosity layers.

#include <cmath>
#include <string>

#include "tools/make_resources/Bundle.h"
#include "tools/make_resources/Film.h"
#include "tools/make_resources/Random.h"

namespace art {

namespace {

constexpr int kWidth = 2000, kHeight = 1500;
constexpr double kCost = 3.0;

void addTexture(Jobs& jobs, std::string path, FilmLook look) {
    jobs.push_back({path, kCost, [look](const Folders& f, const std::string& p) {
                        writeJpeg(f, p, drawFilm(kWidth, kHeight, look, seedOf(p)), 0.88);
                    }});
}

// The fixed textures, one per film.
void addFixed(Jobs& jobs) {
    FilmLook teem;  // soft light three times, then no colour: grain and density only
    teem.base = grey(0.5f);
    teem.mottle = 0.06f;
    teem.grain = 0.075f;
    teem.grainClump = 1.3f;
    teem.chromaGrain = 0;
    teem.dust = 160;
    teem.hairs = 6;
    teem.scratches = 3;
    teem.vignette = 0.25f;
    addTexture(jobs, "filmulators/kaddo/kaddo_teem_3200.jpg", teem);

    FilmLook nextoya;  // expired APS: a darker, greenish base for the dodge
    nextoya.base = {0.40f, 0.45f, 0.41f};
    nextoya.mottle = 0.05f;
    nextoya.chromaMottle = 0.03f;
    nextoya.fogColour = rgb(0x6f5a7a);
    nextoya.fog = 0.35f;
    nextoya.grain = 0.05f;
    nextoya.chromaGrain = 0.02f;
    nextoya.dust = 90;
    nextoya.hairs = 3;
    nextoya.scratches = 2;
    nextoya.vignette = 0.2f;
    addTexture(jobs, "filmulators/fudje/fudje_nextoya_aps_expired_19y.jpg", nextoya);

    FilmLook heylight;  // warm fog and a leak, dodged twice
    heylight.base = {0.44f, 0.38f, 0.32f};
    heylight.mottle = 0.04f;
    heylight.fogColour = rgb(0x9a6a3a);
    heylight.fog = 0.4f;
    heylight.leaks = 1;
    heylight.leakStrength = 0.35f;
    heylight.grain = 0.045f;
    heylight.chromaGrain = 0.015f;
    heylight.dust = 70;
    heylight.scratches = 1;
    addTexture(jobs, "filmulators/kaddo/kaddo_heylight_100_8y_expired.jpg", heylight);

    FilmLook monique;  // hard light: neutral, a cool cast and the corners of a compact
    monique.base = {0.49f, 0.5f, 0.52f};
    monique.mottle = 0.02f;
    monique.castColour = rgb(0x707c90);
    monique.cast = 0.12f;
    monique.vignette = 0.35f;
    monique.grain = 0.025f;
    monique.chromaGrain = 0.01f;
    monique.dust = 40;
    addTexture(jobs, "filmulators/monique/full_comp_monique_m3.jpg", monique);

    FilmLook paula;  // a blank print paper
    paula.base = {0.57f, 0.54f, 0.49f};
    paula.mottle = 0.035f;
    paula.mottleScale = 260;
    paula.fibres = 0.8f;
    paula.tooth = 0.02f;
    paula.grain = 0.015f;
    paula.chromaGrain = 0;
    paula.dust = 30;
    addTexture(jobs, "filmulators/paula/paula-print-blank.jpg", paula);

    FilmLook color14;  // hard light: neutral with an amber cast and fog patches
    color14.base = {0.54f, 0.5f, 0.44f};
    color14.mottle = 0.03f;
    color14.chromaMottle = 0.02f;
    color14.fogColour = rgb(0x9c7a52);
    color14.fog = 0.25f;
    color14.grain = 0.04f;
    color14.chromaGrain = 0.015f;
    color14.dust = 80;
    color14.hairs = 2;
    addTexture(jobs, "filmulators/kaddo/kaddo_color_100_exp14y.jpg", color14);

    FilmLook qonqa1600;  // dark, coarse and magenta: exposure is pushed after it
    qonqa1600.base = {0.31f, 0.27f, 0.30f};
    qonqa1600.mottle = 0.05f;
    qonqa1600.chromaMottle = 0.03f;
    qonqa1600.fogColour = rgb(0x5a3050);
    qonqa1600.fog = 0.3f;
    qonqa1600.grain = 0.09f;
    qonqa1600.grainClump = 1.6f;
    qonqa1600.chromaGrain = 0.04f;
    qonqa1600.vignette = 0.3f;
    qonqa1600.dust = 60;
    addTexture(jobs, "filmulators/qonqa/qonqa_1600_26ye.jpg", qonqa1600);

    FilmLook whizz;  // tungsten film in daylight: a cool base
    whizz.base = {0.44f, 0.48f, 0.56f};
    whizz.mottle = 0.03f;
    whizz.castColour = rgb(0x4a6aa0);
    whizz.cast = 0.15f;
    whizz.grain = 0.035f;
    whizz.chromaGrain = 0.012f;
    whizz.dust = 50;
    whizz.scratches = 2;
    addTexture(jobs, "filmulators/kaddo/kaddo_whizz_3_50t.jpg", whizz);

    FilmLook mini;  // instant mini: creamy, with the streaks of the developer spread
    mini.base = {0.56f, 0.53f, 0.47f};
    mini.mottle = 0.03f;
    mini.castColour = rgb(0xb09070);
    mini.cast = 0.2f;
    mini.fogColour = rgb(0x8aa0a0);
    mini.fog = 0.15f;
    mini.grain = 0.015f;
    mini.chromaGrain = 0.006f;
    mini.scanLines = 0.012f;
    mini.dust = 25;
    addTexture(jobs, "filmulators/fudje/fudje_ix_mini_blank3.jpg", mini);

    FilmLook color22;  // very old: cyan and magenta fog, scratched
    color22.base = {0.46f, 0.47f, 0.48f};
    color22.mottle = 0.05f;
    color22.chromaMottle = 0.04f;
    color22.fogColour = rgb(0x4f7f86);
    color22.fog = 0.35f;
    color22.castColour = rgb(0x8a5070);
    color22.cast = 0.18f;
    color22.grain = 0.05f;
    color22.chromaGrain = 0.02f;
    color22.dust = 140;
    color22.hairs = 5;
    color22.scratches = 6;
    addTexture(jobs, "filmulators/kaddo/kaddo color 100 exp22y.jpg", color22);

    FilmLook bug;  // overlay: neutral base, coloured noise and scanner bands
    bug.base = grey(0.5f);
    bug.mottle = 0.02f;
    bug.blotches = 0.25f;
    bug.grain = 0.04f;
    bug.chromaGrain = 0.05f;
    bug.grainClump = 1.0f;
    bug.scanLines = 0.03f;
    bug.dust = 50;
    addTexture(jobs, "filmulators/ranedow/RD BUG col200/random_weird_film_noise_2.jpg", bug);

    FilmLook flat;  // screen and minimum: a light grey, never white, fine noise
    flat.base = grey(0.8f);
    flat.mottle = 0.015f;
    flat.chromaMottle = 0.008f;
    flat.vignette = 0.12f;
    flat.grain = 0.018f;
    flat.grainClump = 0.5f;
    flat.chromaGrain = 0.02f;
    flat.scanLines = 0.006f;
    addTexture(jobs, "filmulators/kaddo/KD might ccd/flatwhite-blank-noise.jpg", flat);
}

Rgb hueColour(double hue, double saturation, double value) {
    hue -= std::floor(hue);
    double h = hue * 6, c = value * saturation, x = c * (1 - std::abs(std::fmod(h, 2) - 1)), m = value - c;
    double r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    return {float(r + m), float(g + m), float(b + m)};
}

// The numbered folders: one look per file, varied from the file's own seed.
using Variation = FilmLook (*)(Rng& rng, int number);

void addFolder(Jobs& jobs, const std::string& folder, int count, Variation vary) {
    for (int n = 1; n <= count; ++n) {
        std::string path = folder + std::to_string(n) + ".jpg";
        Rng rng(seedOf(path, 1));
        addTexture(jobs, path, vary(rng, n));
    }
}

// Overlay, then lighten: neutral, with the faults of APS scans.
FilmLook apsnul(Rng& rng, int n) {
    FilmLook l;
    l.base = lerp(grey(0.5f), hueColour(rng.uniform(), 0.3, 0.5), float(rng.uniform(0.1, 0.35)));
    l.mottle = float(rng.uniform(0.01, 0.04));
    l.chromaMottle = float(rng.uniform(0, 0.02));
    l.grain = float(rng.uniform(0.025, 0.06));
    l.chromaGrain = float(rng.uniform(0.005, 0.02));
    l.dust = rng.integer(20, 260);
    l.hairs = rng.integer(0, 8);
    l.scratches = rng.integer(0, 7);
    l.lightDust = n % 3 == 0;
    l.leaks = rng.integer(0, 2);
    l.leakColour = hueColour(rng.uniform(0.0, 0.12), 0.8, 1.0);
    l.leakStrength = float(rng.uniform(0.2, 0.45));
    l.vignette = float(rng.uniform(-0.1, 0.3));
    l.fogColour = hueColour(rng.uniform(), 0.4, 0.5);
    l.fog = float(rng.uniform(0, 0.25));
    return l;
}

// Soft light with the film as input: neutral, with leaks.
FilmLook haps(Rng& rng, int) {
    FilmLook l;
    l.base = grey(float(rng.uniform(0.47, 0.53)));
    l.mottle = float(rng.uniform(0.015, 0.035));
    l.grain = float(rng.uniform(0.03, 0.05));
    l.chromaGrain = 0.015f;
    l.leaks = rng.integer(1, 3);
    l.leakColour = hueColour(rng.uniform(-0.05, 0.1), 0.85, 1.0);
    l.leakStrength = float(rng.uniform(0.5, 0.85));
    l.dust = rng.integer(10, 90);
    l.scratches = rng.integer(0, 3);
    l.vignette = float(rng.uniform(0.05, 0.3));
    return l;
}

// Colour, hard light and multiply layers: light tinted bases.
FilmLook adent100(Rng& rng, int n) {
    FilmLook l;
    l.base = hueColour((n - 1) / 8.0 + rng.uniform(-0.03, 0.03), rng.uniform(0.18, 0.35), rng.uniform(0.62, 0.74));
    l.mottle = float(rng.uniform(0.02, 0.04));
    l.chromaMottle = float(rng.uniform(0.01, 0.03));
    l.castColour = hueColour(rng.uniform(), 0.4, 0.7);
    l.cast = float(rng.uniform(0.1, 0.3));
    l.grain = float(rng.uniform(0.02, 0.04));
    l.chromaGrain = 0.012f;
    l.leaks = rng.integer(0, 2);
    l.leakStrength = 0.3f;
    l.dust = rng.integer(10, 80);
    l.vignette = float(rng.uniform(0.05, 0.2));
    return l;
}

// Colour 0.3 and soft light: mid-tone tints, washed.
FilmLook adent200(Rng& rng, int n) {
    FilmLook l;
    l.base = hueColour((n - 1) / 8.0 + 0.06, rng.uniform(0.15, 0.3), rng.uniform(0.5, 0.6));
    l.mottle = float(rng.uniform(0.02, 0.05));
    l.chromaMottle = 0.02f;
    l.fogColour = hueColour(rng.uniform(), 0.3, 0.6);
    l.fog = float(rng.uniform(0.1, 0.3));
    l.grain = float(rng.uniform(0.025, 0.045));
    l.chromaGrain = 0.012f;
    l.dust = rng.integer(10, 70);
    l.hairs = rng.integer(0, 3);
    return l;
}

// The same steps as adent200, cold bases.
FilmLook berg(Rng& rng, int n) {
    static const int tints[] = {0x7f93a8, 0x6f9a9c, 0x8a93a6, 0x9cb0bb};
    FilmLook l;
    l.base = rgb(tints[(n - 1) % 4]);
    l.mottle = float(rng.uniform(0.02, 0.04));
    l.chromaMottle = 0.015f;
    l.castColour = rgb(0x4a6a8a);
    l.cast = float(rng.uniform(0.1, 0.25));
    l.grain = 0.035f;
    l.chromaGrain = 0.01f;
    l.dust = rng.integer(20, 90);
    l.scratches = rng.integer(0, 2);
    return l;
}

// Bleeding colour blotches for colour, soft light, luminosity and difference.
FilmLook blewd(Rng& rng, int) {
    FilmLook l;
    l.base = hueColour(rng.uniform(), 0.25, 0.52);
    l.mottle = 0.03f;
    l.blotches = float(rng.uniform(0.25, 0.45));
    l.fogColour = hueColour(rng.uniform(), 0.5, 0.55);
    l.fog = 0.25f;
    l.grain = 0.03f;
    l.chromaGrain = 0.015f;
    l.dust = rng.integer(10, 60);
    return l;
}

// Papers whose luminosity carries the picture: mid tones with fibres.
FilmLook papire(Rng& rng, int n) {
    FilmLook l;
    int kind = (n - 1) % 6;  // laid, kraft, newsprint, watercolour, rice, card
    static const int bases[] = {0x8f887a, 0x8c7552, 0x84827c, 0x928e86, 0x8e8a80, 0x7d766a};
    l.base = lerp(rgb(bases[kind]), hueColour(rng.uniform(), 0.3, 0.55), float(rng.uniform(0, 0.2)));
    l.mottle = float(rng.uniform(0.02, 0.06));
    l.mottleScale = float(rng.uniform(150, 450));
    l.chromaMottle = 0.01f;
    l.grain = 0.012f;
    l.chromaGrain = 0.004f;
    l.fibres = kind == 4 ? 1.0f : kind == 1 ? 0.7f : float(rng.uniform(0.2, 0.5));
    l.tooth = kind == 3 ? 0.035f : float(rng.uniform(0.008, 0.02));
    l.laidLines = kind == 0 ? 0.025f : 0;
    l.scanLines = kind == 2 ? 0.01f : 0;
    l.dust = rng.integer(5, 50);
    l.vignette = float(rng.uniform(0, 0.15));
    l.fogColour = rgb(0x6a5a40);
    l.fog = float(rng.uniform(0, 0.2));
    return l;
}

// Paper-like film bases for the luminosity layer, with grain.
FilmLook adav(Rng& rng, int) {
    FilmLook l;
    l.base = hueColour(rng.uniform(0.05, 0.15), rng.uniform(0.08, 0.2), rng.uniform(0.48, 0.58));
    l.mottle = float(rng.uniform(0.03, 0.06));
    l.grain = float(rng.uniform(0.03, 0.05));
    l.chromaGrain = 0.01f;
    l.fibres = float(rng.uniform(0.1, 0.4));
    l.tooth = 0.012f;
    l.leaks = rng.integer(0, 1);
    l.leakStrength = 0.25f;
    l.dust = rng.integer(20, 100);
    l.scratches = rng.integer(0, 3);
    l.vignette = float(rng.uniform(0.05, 0.25));
    return l;
}

}  // namespace

void addFilmTextures(Jobs& jobs) {
    addFixed(jobs);
    addFolder(jobs, "filmulators/kaddo/KD APSnul200/", 13, apsnul);
    addFolder(jobs, "filmulators/fudje/FJ haps400 NX/", 7, haps);
    addFolder(jobs, "filmulators/kaddo/KD Adent 100/", 8, adent100);
    addFolder(jobs, "filmulators/kaddo/KD Adent 200plus/", 8, adent200);
    addFolder(jobs, "filmulators/qonqa/QQ berg/", 4, berg);
    addFolder(jobs, "filmulators/qonqa/QQ blewd 140/", 5, blewd);
    addFolder(jobs, "filmulators/ranedow/RD Papire/", 22, papire);
    addFolder(jobs, "filmulators/kaddo/KD Adav200/", 7, adav);
}

}  // namespace art
