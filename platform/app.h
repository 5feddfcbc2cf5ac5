// The device and the running program: language, reachability, the package identifier, opening an
// address, quitting, and the start-up steps that run once before the first scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mower {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

// What a backend provides about the device.
class IDevice {
public:
    virtual ~IDevice() = default;
    // The engine's language name of the device language ("English", "Russian", "Polish", ...).
    virtual std::string SystemLanguage() const = 0;
    virtual NetworkReachability Reachability() const = 0;
    // Opens an http(s) address in the browser; the caller has already checked the scheme.
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual std::string PlatformName() const = 0;  // "Linux", "Android", "iOS", "Web"
};

// The headless device: language and reachability as set, OpenURL recorded, Quit flagged.
class HeadlessDevice final : public IDevice {
public:
    std::string language = "English";
    NetworkReachability reachability = NetworkReachability::NotReachable;
    std::string lastOpenedURL;
    std::vector<std::string> openedURLs;  // every address asked for, oldest first
    bool quitRequested = false;

    std::string SystemLanguage() const override { return language; }
    NetworkReachability Reachability() const override { return reachability; }
    void OpenURL(const std::string& url) override {
        lastOpenedURL = url;
        openedURLs.push_back(url);
    }
    void Quit() override { quitRequested = true; }
    std::string PlatformName() const override { return "Linux"; }
};

class Application {
public:
    static void Install(std::unique_ptr<IDevice> device);
    static IDevice& Device();

    static std::string systemLanguage() { return Device().SystemLanguage(); }
    static NetworkReachability internetReachability() { return Device().Reachability(); }
    static std::string platform() { return Device().PlatformName(); }
    // The package identifier, a build setting.
    static std::string identifier();
    // Opens only http:// and https:// addresses (the scheme in any case) with no space or control
    // character; anything else is refused with one log line. True when the address was handed on.
    static bool OpenURL(const std::string& url);
    static void Quit() { Device().Quit(); }
    // The folder the store and journals live in.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Start-up steps run once, in order, before the first scene (text dictionary, profile...).
    // Game code registers them at static-initialisation time.
    static bool RegisterBootStep(int order, const char* name, std::function<void()> step);
    static void RunBootSteps();
    static bool Booted();
};

}  // namespace mower
