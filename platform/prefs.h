// The persistent key-value settings store the game keeps its profile in.
// Every Set* is durable when it returns (one committed write per change): a crash or a kill
// right after a Set* loses nothing. Values are typed: reading a key with another type's getter
// yields the default, as if the key were absent. Keys are case-sensitive UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mower {

class IPrefsStore {
public:
    virtual ~IPrefsStore() = default;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // The stored value, or `fallback` when the key is absent or holds another type.
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Pushes anything still buffered to durable storage; a no-op for write-through stores.
    virtual void Save() = 0;
    // Called by the engine once a frame: a store whose file fell behind (a failed write) retries
    // here on its own timer of real time. Costs nothing while the file is up to date.
    virtual void Tick() {}
    // How many changes the durable copy is behind on (0 for stores without one).
    virtual std::size_t Unsaved() const { return 0; }
};

// Backends. The in-memory store is what tests and the headless runner use without --data.
std::unique_ptr<IPrefsStore> MakeMemoryPrefs();
// Stores on disk declare their own factories beside their code.

// The process-wide store the game reads and writes through `Prefs`. Until a store is installed
// (or after installing null) it is an in-memory store that lasts as long as the process.
class Prefs {
public:
    // Replaces (and destroys, closing its file) the store in use.
    static void Install(std::unique_ptr<IPrefsStore> store);
    static IPrefsStore& Store();

    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static int GetInt(std::string_view key, int fallback = 0) { return Store().GetInt(key, fallback); }
    static float GetFloat(std::string_view key, float fallback = 0.0f) {
        return Store().GetFloat(key, fallback);
    }
    static std::string GetString(std::string_view key, std::string_view fallback = "") {
        return Store().GetString(key, fallback);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Save(); }

    // The player is told once per run that progress cannot be saved: the first report logs a
    // line and calls the handler (the game shows its notice there); later reports only count.
    // Stores call ReportCannotSave when a change could not reach the disk.
    static void ReportCannotSave();
    static bool CannotSave();
    static void SetCannotSaveHandler(std::function<void()> handler);
    // Forgets an earlier report (tests; a new profile).
    static void ResetCannotSave();
};

}  // namespace mower
