// The popup pool: score popups reused; skulls made new, or reused with a skull reserve.
#include "match/ContentPool.h"

#include <algorithm>

#include "match/GameMain.h"
#include "match/existTime.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "progression/Var.h"

namespace mower {

MOWER_REGISTER(ContentPool)

void ContentPool::Reflect(TypeBuilder<ContentPool>& t) {
    t.Field(MOWER_MEMBER(ScorePool))
        .Field(MOWER_MEMBER(SkullPool))
        .Field(MOWER_MEMBER(ScoreReserve))
        .Field(MOWER_MEMBER(SkullReserve));
}

void ContentPool::Awake() {
    RegisterInstance(this);
}

void ContentPool::Start() {
    // Bounded so that a data typo cannot fill the memory.
    constexpr int kMaxReserve = 64;
    GameMain* main = GameMain::Instance.Get();
    GameObject* hud = main ? main->GameUI.Get() : nullptr;
    // The lists the popups come back to, sized for the reserve.
    ScorePool.reserve(std::size_t(std::clamp(ScoreReserve, 0, kMaxReserve)));
    SkullPool.reserve(std::size_t(std::clamp(SkullReserve, 0, kMaxReserve)));
    for (int i = 0; i < std::min(ScoreReserve, kMaxReserve); ++i) {
        GameObject* obj = MakeScorePopup(hud);
        if (!obj) break;
        obj->SetActive(false);
        scoreReserve_.emplace_back(obj);
    }
    for (int i = 0; i < std::min(SkullReserve, kMaxReserve); ++i) {
        GameObject* obj = MakeSkull();
        if (!obj) break;
        obj->SetActive(false);
        skullReserve_.emplace_back(obj);
    }
}

GameObject* ContentPool::MakeScorePopup(GameObject* parent) {
    const PrefabManager* prefabs = Var::MainPrefabs.get();
    if (!prefabs || !prefabs->ScoreAdd) {
        Log::Error("ContentPool: no score popup template (PrefabManager.ScoreAdd)");
        return nullptr;
    }
    return Instantiate(prefabs->ScoreAdd, parent);
}

GameObject* ContentPool::MakeSkull() {
    const PrefabManager* prefabs = Var::MainPrefabs.get();
    if (!prefabs || !prefabs->Skull) {
        Log::Error("ContentPool: no skull template (PrefabManager.Skull)");
        return nullptr;
    }
    // At the top level: the skull stays where the mower was, whatever happens to the mower.
    GameObject* obj = Instantiate(prefabs->Skull);
    // A pool with a skull reserve keeps its skulls: the template's timer gives them back.
    if (obj && SkullReserve > 0)
        if (auto* life = obj->GetComponent<existTime>()) life->returnTo = Ref<ContentPool>(this);
    return obj;
}

GameObject* ContentPool::Take(std::vector<Ref<GameObject>>& pool) {
    while (!pool.empty()) {
        GameObject* obj = pool.front().Get();
        pool.erase(pool.begin());
        if (obj && !obj->PendingDestroy()) return obj;
    }
    return nullptr;
}

void ContentPool::Give(std::vector<Ref<GameObject>>& pool, GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    // Twice in the pool would hand the same popup to two callers at once.
    if (std::find(pool.begin(), pool.end(), Ref<GameObject>(obj)) == pool.end()) pool.emplace_back(obj);
}

GameObject* ContentPool::GetScoreAddObj(GameObject* parent) {
    GameObject* obj = Take(ScorePool);
    if (!obj) obj = Take(scoreReserve_);
    if (!obj) {
        obj = MakeScorePopup(parent);
        if (!obj) return nullptr;
    }
    obj->SetActive(true);
    return obj;
}

void ContentPool::SetFreeScoreObj(GameObject* ContentObj) {
    Give(ScorePool, ContentObj);
}

GameObject* ContentPool::GetSkullAddObj(GameObject* /*parent*/) {
    GameObject* obj = Take(SkullPool);
    if (!obj) obj = Take(skullReserve_);
    if (!obj) {
        obj = MakeSkull();
        if (!obj) return nullptr;
    }
    obj->SetActive(true);
    return obj;
}

void ContentPool::SetFreeSkullObj(GameObject* ContentObj) {
    Give(SkullPool, ContentObj);
}

}  // namespace mower
