// The settings-store facade the game reads its profile through, and the in-memory store.
// The in-memory store keeps typed values in a map for the life of the process: it is what tests
// and the headless runner use when no data folder is given, and the fallback when the file store
// cannot be opened. Not thread-safe; the game touches settings from its main thread only.
#include "platform/prefs.h"

#include <map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "platform/log.h"

namespace mower {
namespace {

class MemoryPrefs final : public IPrefsStore {
public:
    void SetInt(std::string_view key, int value) override { Put(key, value); }
    void SetFloat(std::string_view key, float value) override { Put(key, value); }
    void SetString(std::string_view key, std::string_view value) override { Put(key, std::string(value)); }

    int GetInt(std::string_view key, int fallback) const override { return Get<int>(key, fallback); }
    float GetFloat(std::string_view key, float fallback) const override { return Get<float>(key, fallback); }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        auto it = values_.find(key);
        if (it != values_.end()) {
            if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
        }
        return std::string(fallback);
    }

    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) Keep(values_.extract(it));
    }

    void DeleteAll() override {
        while (!values_.empty()) Keep(values_.extract(values_.begin()));
    }
    void Save() override {}

private:
    using Value = std::variant<int, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;
    // Deleted entries keep their storage for the next new key: a profile cleared and written
    // again (the runner starts every match from a fresh one) makes no new entries.
    static constexpr std::size_t kMaxSpare = 256;

    void Keep(Map::node_type node) {
        if (spare_.size() >= kMaxSpare) return;
        if (spare_.capacity() == 0) spare_.reserve(kMaxSpare);
        spare_.push_back(std::move(node));
    }

    void Put(std::string_view key, Value value) {
        auto it = values_.find(key);
        if (it == values_.end()) {
            if (spare_.empty()) {
                values_.emplace(std::string(key), std::move(value));
                return;
            }
            Map::node_type node = std::move(spare_.back());
            spare_.pop_back();
            node.key().assign(key);
            node.mapped() = std::move(value);
            values_.insert(std::move(node));
        } else {
            it->second = std::move(value);
        }
    }

    template <typename T>
    T Get(std::string_view key, T fallback) const {
        auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : fallback;
    }

    // std::less<> lets lookups take a string_view without building a std::string each time.
    Map values_;
    std::vector<Map::node_type> spare_;
};

std::unique_ptr<IPrefsStore>& Installed() {
    static std::unique_ptr<IPrefsStore> store;
    return store;
}

struct CannotSaveState {
    bool told = false;
    std::function<void()> handler;
};
CannotSaveState& CannotSaveNotice() {
    static CannotSaveState state;
    return state;
}

// Gives the installed store its retry turn after every frame.
class PrefsRetrySystem final : public ISystem {
public:
    static void Ensure() {
        static PrefsRetrySystem system;
        static const bool added = (World::Get().AddSystem(&system), true);
        (void)added;
    }
    int Order() const override { return 300; }
    void EndFrame() override {
        if (Installed()) Installed()->Tick();
    }
};

}  // namespace

std::unique_ptr<IPrefsStore> MakeMemoryPrefs() {
    return std::make_unique<MemoryPrefs>();
}

void Prefs::Install(std::unique_ptr<IPrefsStore> store) {
    Installed() = std::move(store);
    PrefsRetrySystem::Ensure();
}

void Prefs::ReportCannotSave() {
    CannotSaveState& state = CannotSaveNotice();
    if (state.told) return;
    state.told = true;
    Log::Error(
        "prefs: progress cannot be saved right now; it is kept and saved as soon as the disk takes it");
    if (state.handler) state.handler();
}

bool Prefs::CannotSave() {
    return CannotSaveNotice().told;
}

void Prefs::SetCannotSaveHandler(std::function<void()> handler) {
    CannotSaveNotice().handler = std::move(handler);
}

void Prefs::ResetCannotSave() {
    CannotSaveNotice().told = false;
}

IPrefsStore& Prefs::Store() {
    // Nothing installed (or a null installed): settings still work, they just end with the process.
    std::unique_ptr<IPrefsStore>& store = Installed();
    if (!store) store = MakeMemoryPrefs();
    return *store;
}

}  // namespace mower
