// The player's profile: one process-wide record that every part of the game reads and writes
// directly. All state is class-level, so it survives scene loads; the component itself only
// runs the load when its object is created (it sits on the long-lived "DontDestroy" object, so
// the load runs once per app start, before the first scene, and never between the menu's
// difficulty choice and the match).
//
// Persisted values (StoredInt/StoredText, progression/StoredValue.h) write their settings key
// on every assignment. Assigning actModel also reloads goPlayer. Assigning an empty playerName
// keeps "" in memory and stores "PLAYER_1". The others are plain class-level fields in memory.
// Limits: no value read from the store is validated (an unknown model number gives a missing
// template, which is a log line); main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "progression/PrefabManager.h"
#include "progression/StoredValue.h"
#include "services/AnalHelper.h"

namespace mower {

class Var : public Component {
    MOWER_COMPONENT(Var, Component)

    static void ReloadPlayerTemplate(int model);

public:
    // The game's own resource folder ("[Project]" in resource paths).
    static constexpr const char* kProject = "MowerArena";

    static inline StoredInt counterGame{"counterGame"};                        // matches finished so far
    static inline StoredInt counterSession{"counterSession"};                  // app starts counted so far
    static inline StoredInt activeRank{"activeRank"};                          // index of the rank reached
    static inline StoredInt actSkin{"actSkin"};                                // chosen skin (colour) index
    static inline StoredInt actModel{"actModel", &Var::ReloadPlayerTemplate};  // chosen model
    static inline StoredText playerName{"playerName", "PLAYER_1"};             // the nickname
    static inline StoredInt hasNewCar{"hasNewCar"};  // 1 while a new mower waits in the shop
    static inline StoredInt tutorial{"tutorial"};    // 1 once the first-match hint was dismissed
    // The bot that eliminated the player in this match; "" while the player is alive.
    static inline std::string KillerName;
    static inline std::shared_ptr<const PrefabManager> MainPrefabs;  // the template catalogue
    static inline TemplateRef goPlayer;                              // the player-mower template of actModel
    static inline bool PlusLVL = false;                              // the next match starts one level up
    static inline float coeffABtest = 0.0f;                          // bot difficulty: 1 easy, 4 hard
    // 1 for a player whose first run was with this version; written only by the load. The value
    // lives with the analytics that split players by it (the profile sits above the services).
    static inline int& newPlayer = AnalHelper::newPlayerCohort;

    static void Reflect(TypeBuilder<Var>& t);

    // Reads the whole profile from the store (see the .cpp for the order and the cohort rule).
    static void Load();
    // The template resource of a model: "MowerArena/Prefabs/varPlayer/Player_type<model>".
    static std::string PlayerTemplateName(int model);
    // The catalogue resource: "MowerArena/ScriptableObjects/PrefabManager".
    static std::string PrefabManagerName();

    // A copy that is already on its way out (a second long-lived object) does not reload.
    void Awake() override {
        if (!gameObject()->PendingDestroy()) Load();
    }
};

}  // namespace mower
