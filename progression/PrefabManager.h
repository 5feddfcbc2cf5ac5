// The catalogue of templates the game copies into scenes (dialogs, popups, bots, trees,
// pickups), a read-only data asset loaded from the resource
// "MowerArena/ScriptableObjects/PrefabManager": each member names a template resource.
// Limits: a template that does not exist (yet) stays an empty TemplateRef that keeps its name;
// one log line lists all such names, and copying an empty template is the engine's log line,
// never a crash. A catalogue whose resource is missing is empty, not absent.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"

namespace mower {

struct PrefabManager {
    TemplateRef Rate;                // the rating dialog
    TemplateRef NewbieQuest;         // the newbie-quest dialog
    TemplateRef QuestUp;             // the quest-completed dialog
    TemplateRef RankUp;              // the rank-up dialog
    TemplateRef ScoreAdd;            // the "+score" popup
    TemplateRef Skull;               // the elimination popup
    std::vector<TemplateRef> Enemy;  // bot templates; one is picked at random per bot
    std::vector<TemplateRef> Tree;   // tree templates; one is picked at random per tree
    TemplateRef BoostSpeed;          // the speed pickup
    TemplateRef BoostExp;            // the experience pickup

    std::string resource;  // where the catalogue came from

    // Reads the catalogue and loads every template it names.
    static std::shared_ptr<const PrefabManager> Load(std::string_view resource);
};

}  // namespace mower
