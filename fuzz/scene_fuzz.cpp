// The scene and template loader on arbitrary JSON: the bytes are loaded as a scene, then copied
// as a template inside a scene, each through the real loader and three frames of the engine
// (Awake, Start, Update and the systems run on whatever the fields were set to).
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"
#include "platform/engine.h"

namespace {
std::string g_root;

void LoadAndRun(const char* scene) {
    mower::SceneManager::LoadScene(scene);
    mower::World::Get().ApplyLoadNow();
    for (int i = 0; i < 3; ++i) mower::World::Get().Frame(1.0f / 60.0f);
    mower::World::Get().Reset();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::fuzz::SetUpHeadlessServices();
    g_root = mower::fuzz::OverlayResources({"scenes"});
    mower::Resources::SetRoot(g_root);
    std::ofstream(g_root + "/scenes/FuzzCopy.json") << R"({"roots": [{"template": "FuzzTemplate"}]})";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mower::fuzz::WriteFile(g_root + "/scenes/Fuzz.json", data, size);
    mower::fuzz::WriteFile(g_root + "/FuzzTemplate.json", data, size);
    mower::Resources::ClearCache();
    LoadAndRun("Fuzz");
    LoadAndRun("FuzzCopy");
    mower::Log::TakeCaptured();
    return 0;
}
