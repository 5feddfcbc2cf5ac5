// Font packages: who fetches them and how far each has got.
#include "engine/core/text/font_packages.h"

#include <map>

#include "platform/log.h"

namespace mower::FontPackages {

namespace {

// Keeps the state of each font package and passes requests to the installed fetcher. A package
// goes from Unknown to Fetching in Request, and Finished makes it Ready or Failed. Request acts
// only on Unknown, so a failed package is not asked for again until Reset.
struct Registry {
    Fetcher fetcher;
    std::map<std::string, State> states;
    std::uint32_t generation = 0;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

}  // namespace

void SetFetcher(Fetcher fetcher) {
    Get().fetcher = std::move(fetcher);
}

State StateOf(const std::string& name) {
    const auto& states = Get().states;
    const auto it = states.find(name);
    return it == states.end() ? State::Unknown : it->second;
}

bool CanWaitFor(const std::string& name) {
    const State s = StateOf(name);
    return Get().fetcher && (s == State::Unknown || s == State::Fetching);
}

void Request(const std::string& name) {
    Registry& r = Get();
    if (!r.fetcher || StateOf(name) != State::Unknown) return;
    // Set before the fetcher runs: a fetcher that calls Finished at once would otherwise have its
    // result overwritten with Fetching.
    r.states[name] = State::Fetching;
    Log::Info("fonts: fetching the font package \"" + name + "\"");
    r.fetcher(name);
}

void Finished(const std::string& name, bool ok) {
    Registry& r = Get();
    r.states[name] = ok ? State::Ready : State::Failed;
    ++r.generation;
    if (ok)
        Log::Info("fonts: the font package \"" + name + "\" arrived");
    else
        Log::Error("fonts: the font package \"" + name + "\" could not be fetched; its texts show boxes");
}

std::string Describe() {
    // Indexed by the value of State, so the order must follow the enum.
    static const char* const kNames[] = {"unknown", "fetching", "ready", "failed"};
    std::string out;
    for (const auto& [name, state] : Get().states) {
        if (!out.empty()) out += ' ';
        out += name + "=" + kNames[int(state)];
    }
    return out;
}

std::uint32_t Generation() {
    return Get().generation;
}

void Reset() {
    Registry& r = Get();
    r.fetcher = nullptr;
    r.states.clear();
    // Counts on rather than returning to zero, so a holder of an earlier number sees a change.
    ++r.generation;
}

}  // namespace mower::FontPackages
