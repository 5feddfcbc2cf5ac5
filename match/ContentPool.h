// Reuses the "+N" score popups and hands out the elimination skulls, so that scoring does not
// make a new object every time. A popup is taken, shown (the caller sets its text on the root's
// Text label) and given back after its 2 s; given-back popups wait inactive, where they were,
// until the next request. A new skull is a free-standing object at the scene's top level, which
// its template removes; the game never gives skulls back.
//
// A match scene may ask for a reserve (`ScoreReserve`, `SkullReserve`): that many copies are made
// inactive when the pool starts, with the scene, and handed out when the pool lists are empty,
// so a match's popups and skulls are not made while it is played. With a skull reserve, skulls
// go back to the pool when their template's timer ends instead of being removed.
//
// Limits: the pools never shrink and have no upper bound (no more score popups exist than were
// shown at once within 2 s). A pooled object destroyed meanwhile (its parent went away) is
// skipped; giving back an object already in the pool, or none, changes nothing. Missing
// templates are a log line and a null result. Main thread only.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class ContentPool : public Component {
    MOWER_COMPONENT(ContentPool, Component)
public:
    static inline Ref<ContentPool> Instance;  // the first pool created

    std::vector<Ref<GameObject>> ScorePool;  // inactive score popups
    std::vector<Ref<GameObject>> SkullPool;  // inactive skulls
    int ScoreReserve = 0;                    // score popups made at the start (0: none)
    int SkullReserve = 0;                    // skulls made at the start; >0: skulls are reused

    static void Reflect(TypeBuilder<ContentPool>& t);

    void Awake() override;
    void Start() override;

    // A score popup, active: new under `parent` (the scene's top level for none) or a pooled one,
    // which keeps the parent it had. Null when the template is missing.
    GameObject* GetScoreAddObj(GameObject* parent);
    void SetFreeScoreObj(GameObject* ContentObj);
    // A skull, active: new at the scene's top level (whatever `parent` is) or a pooled one.
    GameObject* GetSkullAddObj(GameObject* parent);
    void SetFreeSkullObj(GameObject* ContentObj);

private:
    static GameObject* Take(std::vector<Ref<GameObject>>& pool);
    GameObject* MakeSkull();
    GameObject* MakeScorePopup(GameObject* parent);

    std::vector<Ref<GameObject>> scoreReserve_, skullReserve_;  // made at the start, never shown yet
    static void Give(std::vector<Ref<GameObject>>& pool, GameObject* obj);
};

}  // namespace mower
