// The profile load and the template reload of the chosen model.
#include "progression/Var.h"

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace mower {

MOWER_REGISTER(Var)

void Var::Reflect(TypeBuilder<Var>& t) {
    t.Static(MOWER_STORED(counterGame))
        .Static(MOWER_STORED(counterSession))
        .Static(MOWER_STORED(activeRank))
        .Static(MOWER_STORED(actSkin))
        .Static(MOWER_STORED(actModel))
        .Static(MOWER_STORED(playerName))
        .Static(MOWER_STORED(hasNewCar))
        .Static(MOWER_STORED(tutorial))
        .Static(MOWER_MEMBER(KillerName))
        .Static(MOWER_MEMBER(goPlayer))
        .Static(MOWER_MEMBER(PlusLVL))
        .Static(MOWER_MEMBER(coeffABtest))
        .Static(MOWER_MEMBER(newPlayer));
}

std::string Var::PlayerTemplateName(int model) {
    return std::string(kProject) + "/Prefabs/varPlayer/Player_type" + std::to_string(model);
}

std::string Var::PrefabManagerName() {
    return std::string(kProject) + "/ScriptableObjects/PrefabManager";
}

void Var::ReloadPlayerTemplate(int model) {
    std::string name = PlayerTemplateName(model);
    goPlayer = Resources::LoadTemplate(name);  // a missing one is a log line and an empty ref
    goPlayer.name = name;
}

void Var::Load() {
    playerName.Load("Player_1");
    counterSession.Load();
    counterGame.Load();
    activeRank.Load();
    hasNewCar.Load();
    tutorial.Load();
    actModel.Load();
    actSkin.Load();

    // The cohort is fixed at the first run of this version: fresh players are 1, players who
    // had already finished matches are 0, and nothing else ever writes the key.
    if (!Prefs::HasKey("newPlayer")) {
        if (counterGame == 0)
            Prefs::SetInt("newPlayer", 1);
        else if (counterGame > 0)
            Prefs::SetInt("newPlayer", 0);
    }
    newPlayer = Prefs::GetInt("newPlayer", 0);

    coeffABtest = 1.0f;
    // A stored model with no mower template (a damaged store, a model of a later version) would
    // leave the match without the player's mower: the first model and its first skin stand in.
    if (actModel != 0 && !Resources::Exists(PlayerTemplateName(actModel) + ".json")) {
        Log::Error("Var: the stored mower model " + std::to_string(actModel.get()) +
                   " does not exist; using model 0, skin 0");
        actSkin = 0;
        actModel = 0;  // reloads the template
    } else {
        ReloadPlayerTemplate(actModel);
    }
    MainPrefabs = PrefabManager::Load(PrefabManagerName());
}

}  // namespace mower
