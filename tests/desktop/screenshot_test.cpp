// Screenshots of the real program under a virtual display: the showcase scene must come out as a
// full picture (sky, lit field, text on the panels), and a tiny scene of our own, from a resources
// folder of its own, must put each colour where the scene says: the red cube in the centre on the
// blue background, the UI image in the corner (its picture does not decode, so it stands in plain
// and says so in the log), and of two planes only the one facing the camera.
// Skipped where xvfb-run is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/http.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

struct Shot {
    int status = -1;
    std::string log;  // the program's standard error
    HttpImage image;
    bool decoded = false;
    std::string error;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs `mower --screenshot` on a scene, optionally with another resources folder.
Shot TakeScreenshot(const std::string& scene, double after, const std::string& resources = "") {
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("mower-shot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    const fs::path png = dir / "shot.png", err = dir / "err";
    std::string cmd;
    if (!resources.empty()) cmd += "MOWER_RESOURCES=" + Quote(resources) + " ";
    // Audio has no card here; the null driver keeps the log free of device noise.
    cmd += "ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 720x1280x24' " + Quote(MOWER_BINARY) + " --data " +
           Quote((dir / "data").string()) + " --screenshot " + Quote(png.string()) + " --after " +
           std::to_string(after) + " --scene " + Quote(scene) + " > /dev/null 2> " + Quote(err.string());
    int raw = std::system(cmd.c_str());
    Shot shot;
    shot.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    shot.log = Slurp(err);
    if (fs::exists(png)) shot.decoded = DecodeImage(Slurp(png), 4096, shot.image, shot.error);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return shot;
}

struct Rgb {
    int r, g, b;
};

Rgb At(const HttpImage& img, int x, int y) {
    const std::size_t i = (std::size_t(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
}
// At (fx, fy) in 0..1 of the picture, from its top-left.
Rgb AtFraction(const HttpImage& img, float fx, float fy) {
    return At(img, std::min(img.width - 1, int(fx * img.width)),
              std::min(img.height - 1, int(fy * img.height)));
}

bool Near(Rgb c, Rgb want, int tolerance = 40) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}
bool Greenish(Rgb c) {
    return c.g > c.r + 30 && c.g > c.b + 30;
}

std::string Describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb()) FAIL() << "xvfb-run is not installed (tools/setup.sh installs it)";
    }
};

TEST_F(ScreenshotTest, DemoSceneIsAFullPicture) {
    Shot shot = TakeScreenshot("Demo", 1.0);
    ASSERT_EQ(shot.status, 0) << shot.log;
    ASSERT_TRUE(shot.decoded) << shot.error;
    const HttpImage& img = shot.image;
    ASSERT_GT(img.width, 100);
    ASSERT_GT(img.height, 100);
    // The scene's data is clean: nothing about it may reach the error log.
    for (const char* needle : {"shader", "material", "image ", "missing", "text:"})
        EXPECT_EQ(shot.log.find(std::string("error: ") + needle), std::string::npos) << shot.log;
    // The audio libraries speak through our log: without a sound card that is one plain line.
    EXPECT_EQ(shot.log.find("ALSA lib"), std::string::npos) << shot.log;
    EXPECT_EQ(shot.log.find("AL lib:"), std::string::npos) << shot.log;
    EXPECT_EQ(shot.log.find("error: audio"), std::string::npos) << shot.log;

    std::set<int> colours;
    int greenBand = 0, bandPixels = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgb c = At(img, x, y);
            colours.insert((c.r << 16) | (c.g << 8) | c.b);
            // Between the two panels the lit field fills most of the view.
            if (y > img.height * 0.3 && y < img.height * 0.65) {
                ++bandPixels;
                greenBand += Greenish(c);
            }
        }
    EXPECT_GT(colours.size(), 2000u) << "lighting, pictures and smoothed text give thousands of colours";
    EXPECT_GT(greenBand, bandPixels / 2) << "the field should fill the middle of the view";

    // Sky above the top panel, in the camera's background colour.
    EXPECT_TRUE(Near(AtFraction(img, 0.5f, 0.005f), {0x8f, 0xd0, 0xf0}, 30))
        << Describe(AtFraction(img, 0.5f, 0.005f));
    // The top panel carries white text on dark green: both must be there in quantity.
    int white = 0, dark = 0;
    for (int y = int(img.height * 0.1f); y < int(img.height * 0.2f); ++y)
        for (int x = int(img.width * 0.1f); x < int(img.width * 0.9f); ++x) {
            Rgb c = At(img, x, y);
            white += c.r > 220 && c.g > 220 && c.b > 220;
            dark += c.r < 90 && c.g < 110 && c.b < 90;
        }
    EXPECT_GT(white, 800) << "text in the top panel";
    EXPECT_GT(dark, 5000) << "the top panel";
    // The button's green near its left end, beside its label.
    EXPECT_TRUE(Greenish(AtFraction(img, 0.3f, 0.925f))) << Describe(AtFraction(img, 0.3f, 0.925f));
}

// A match shot as the README takes it: a fresh player (no --data) whose first match the autopilot
// taps past the tutorial, on the night map, in the asked window size. The player's own data
// folder stays untouched: nothing may appear under $XDG_DATA_HOME or $HOME.
TEST_F(ScreenshotTest, AMatchShotPlaysAFreshProfileAtItsSizeAndTouchesNoProfile) {
    const fs::path dir = fs::temp_directory_path() / ("mower-shot-home-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    const fs::path png = dir / "shot.png", err = dir / "err";
    const std::string cmd =
        "HOME=" + Quote((dir / "home").string()) + " XDG_DATA_HOME=" + Quote((dir / "home/xdg").string()) +
        " ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 720x1280x24' " + Quote(MOWER_BINARY) +
        " --screenshot " + Quote(png.string()) +
        " --after 9 --scene GameScreen --autopilot --map 3 --size 360x640 > /dev/null 2> " +
        Quote(err.string());
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << Slurp(err);
    HttpImage img;
    std::string error;
    ASSERT_TRUE(DecodeImage(Slurp(png), 4096, img, error)) << error;
    EXPECT_EQ(img.width, 360);
    EXPECT_EQ(img.height, 640);
    // Night: the field under the moon is dark blue-green, far from the day map's bright lawn.
    long sum = 0, blueish = 0, n = 0;
    for (int y = img.height / 3; y < img.height * 2 / 3; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgb c = At(img, x, y);
            sum += c.r + c.g + c.b;
            blueish += c.b >= c.r;
            ++n;
        }
    EXPECT_LT(sum / (3 * n), 110) << "the night map is dark";
    EXPECT_GT(blueish, n * 2 / 3) << "and moonlit";
    // (System libraries may leave caches there; the game's own folder and store must not appear.)
    std::vector<std::string> ours;
    for (auto it = fs::recursive_directory_iterator(dir / "home"); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (name.find("mower") != std::string::npos || name.find(".db") != std::string::npos ||
            name.find("journal") != std::string::npos)
            ours.push_back(it->path().string());
    }
    EXPECT_TRUE(ours.empty()) << "a screenshot without --data writes no profile: " << ours.front();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

class TinySceneTest : public ScreenshotTest {
protected:
    void SetUp() override {
        ScreenshotTest::SetUp();
        if (IsSkipped()) return;
        dir_ = fs::temp_directory_path() / ("mower-tiny-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "materials");
        fs::create_directories(dir_ / "ui");
        Write("scenes/build.json", R"(["Tiny"])");
        Write("materials/red.json", R"({"color": [1, 0, 0, 1], "unlit": true})");
        Write("materials/yellow.json", R"({"color": [1, 1, 0, 1], "unlit": true})");
        Write("ui/broken.png", "these bytes are no picture");
        // The camera at -Z looks along +Z. Two planes low on screen: the left one turned to the
        // camera, the right one turned away, which culling must leave out.
        Write("scenes/Tiny.json", R"({"roots": [
          {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -5],
           "components": [{"type": "Camera", "backgroundColor": [0, 0, 1, 1]}]},
          {"name": "Cube", "rotation": [0, 30, 0],
           "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["red"]}]},
          {"name": "Facing", "position": [-0.8, -2.2, 0], "rotation": [-90, 0, 0],
           "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "materials": ["yellow"]}]},
          {"name": "Away", "position": [0.8, -2.2, 0], "rotation": [90, 0, 0],
           "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "materials": ["yellow"]}]},
          {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Corner", "components": [
              {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 200]},
              {"type": "Image", "color": [0, 1, 0, 1], "sprite": "ui/broken"}]}]}
        ]})");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    fs::path dir_;
};

TEST_F(TinySceneTest, ColoursLandWhereTheSceneSaysAndABadPictureStandsInPlain) {
    Shot shot = TakeScreenshot("Tiny", 0.1, dir_.string());
    ASSERT_EQ(shot.status, 0) << shot.log;
    ASSERT_TRUE(shot.decoded) << shot.error;
    const HttpImage& img = shot.image;

    // Where a point of the plane z = 0 lands: the camera is 5 units away with the default 60 degrees.
    const float halfH = 5.0f * std::tan(3.14159265f / 6.0f),
                halfW = halfH * float(img.width) / float(img.height);
    auto fx = [&](float x) { return 0.5f + x / halfW * 0.5f; };
    auto fy = [&](float y) { return 0.5f - y / halfH * 0.5f; };
    struct Case {
        const char* what;
        float fx, fy;
        Rgb want;
    };
    const Case cases[] = {
        {"the cube in the centre", 0.5f, 0.5f, {255, 0, 0}},
        {"the background away from everything", 0.1f, 0.3f, {0, 0, 255}},
        {"the UI image in the top-right corner", 0.98f, 0.02f, {0, 255, 0}},
        {"the plane facing the camera", fx(-0.8f), fy(-2.2f), {255, 255, 0}},
        {"the plane turned away (culled)", fx(0.8f), fy(-2.2f), {0, 0, 255}},
    };
    for (const Case& c : cases) {
        Rgb got = AtFraction(img, c.fx, c.fy);
        EXPECT_TRUE(Near(got, c.want)) << c.what << ": " << Describe(got);
    }
    EXPECT_NE(shot.log.find("image ui/broken.png: not an image"), std::string::npos) << shot.log;
}

}  // namespace
}  // namespace mower
