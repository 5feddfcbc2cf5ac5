// The build configuration assets: ProjectConfig with its General record, and the two variants
// for the mobile platforms, each adding its own record and an Apply that does nothing at run
// time (it serves the build). Loaded from resources under "MowerArena/ScriptableObjects/";
// only the ads controller reads them, once at its creation.
//
// Identifiers of outside services are never in the data itself: a member written as
// {"setting": "networkA.rewardedId"} takes its value from the build settings
// (services/BuildSettings.h). A variant may name "base", a config whose General record it
// starts from. The release-signing record KeyData is build data and not shipped with the game.
// Limits: a missing resource gives a config of defaults with a log line; members of the wrong
// type keep their defaults, each with a log line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mower {

class JsonValue;

class ProjectConfig {
public:
    struct GeneralRecord {
        std::string CompanyName;
        std::string ProdutName;
        std::string BundleIdentifier;
        std::string Version;
        int BundleVersionCode = 0;
        std::string NetworkAAppId;  // ad network A's application id
        std::string Intersitial;    // ad network A's unit ids
        std::string Banner;
        std::string Rewarded;
        std::string NetworkBGameId;  // ad network B's game id
        std::string IntersitialTag;  // ad network B's placement names
        std::string RewardedTag;
        std::string TextPath;  // asset paths
        std::string LocalizatorPath;
    };

    virtual ~ProjectConfig() = default;

    bool ApplyKeyOnStart = true;
    bool ApplyInfoOnStart = false;
    GeneralRecord General;
    std::string resource;  // where it came from

    // Build-time step of the editor; nothing happens at run time.
    virtual void Apply() {}

    static std::shared_ptr<const ProjectConfig> Load(std::string_view resource);

protected:
    // Reads the base (when named) and then this document's common members.
    void ReadCommon(const JsonValue& doc, int depth);
};

class AndroidProjectConfig final : public ProjectConfig {
public:
    struct AndroidRecord {
        bool CustomKeyStore = false;
        std::string KeyData;  // name of the signing settings; they live with the release build
        bool EnableZentrix = false;
        std::string ZentrixId;  // the game's id in the cross-promotion network
        bool EnableServices = false;
        std::string PlayServicesId;
    };
    AndroidRecord Android;

    void Apply() override {}

    // The default resource "MowerArena/ScriptableObjects/AndroidProjectConfig".
    static std::shared_ptr<const AndroidProjectConfig> Load(std::string_view resource = {});
};

class IOSProjectConfig final : public ProjectConfig {
public:
    struct IOSRecord {};
    IOSRecord IOS;

    void Apply() override {}

    // The default resource "MowerArena/ScriptableObjects/IOSProjectConfig".
    static std::shared_ptr<const IOSProjectConfig> Load(std::string_view resource = {});
};

}  // namespace mower
