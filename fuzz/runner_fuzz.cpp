// The scenario runner's script reader on arbitrary text: every command, its words and numbers,
// run headless against a small scene of the engine's real components (a camera, a canvas, a
// button): the game's own scenes are the scene harness's work, and loading them here would make
// every input cost a match. A run may stop at a bad line; it must never crash. The frames of one
// input are capped so that `wait 3600` costs no more than a short wait.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/scenario_runner.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::fuzz::SetUpHeadlessServices();
    const std::string root = mower::fuzz::OverlayResources({"scenes"});
    mower::Resources::SetRoot(root);
    std::ofstream(root + "/scenes/build.json") << R"(["Probe"])";
    std::ofstream(root + "/scenes/Probe.json") << R"({"roots": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -9], "components": [{"type": "Camera"}]},
      {"name": "MenuUI", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
        {"name": "btnPlay", "tag": "Player", "components": [
          {"type": "RectTransform", "sizeDelta": [620, 200], "anchoredPosition": [0, 320]},
          {"type": "Image", "color": [0.3, 0.75, 0.35, 1]},
          {"type": "Button"}],
         "children": [{"name": "Text", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
          {"type": "Text", "text": "PLAY"}, {"type": "LocalizeText", "key": "menu.play"}]}]}]}]})";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    mower::ScenarioRunner runner(out, err);
    runner.SetFrameBudget(60);
    runner.Run(script);
    mower::World::Get().Reset();
    mower::Prefs::DeleteAll();
    mower::Log::TakeCaptured();
    return 0;
}
