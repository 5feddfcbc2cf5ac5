// The scenario runner's script reader on arbitrary text: every command, its words and numbers,
// run against the real scenes headless. A run may stop at a bad line; it must never crash. The
// frames of one input are capped so that `wait 3600` costs no more than a short wait.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/scenario_runner.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::fuzz::SetUpHeadlessServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    mower::ScenarioRunner runner(out, err);
    runner.SetFrameBudget(240);
    runner.Run(script);
    mower::World::Get().Reset();
    mower::Prefs::DeleteAll();
    mower::Log::TakeCaptured();
    return 0;
}
