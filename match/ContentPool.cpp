// The popup pool: score popups reused, skulls made new.
#include "match/ContentPool.h"

#include <algorithm>

#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "progression/Var.h"

namespace mower {

MOWER_REGISTER(ContentPool)

void ContentPool::Reflect(TypeBuilder<ContentPool>& t) {
    t.Field(MOWER_MEMBER(ScorePool)).Field(MOWER_MEMBER(SkullPool));
}

void ContentPool::Awake() {
    RegisterInstance(this);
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
    if (!obj) {
        const PrefabManager* prefabs = Var::MainPrefabs.get();
        if (!prefabs || !prefabs->ScoreAdd) {
            Log::Error("ContentPool: no score popup template (PrefabManager.ScoreAdd)");
            return nullptr;
        }
        obj = Instantiate(prefabs->ScoreAdd, parent);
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
    if (!obj) {
        const PrefabManager* prefabs = Var::MainPrefabs.get();
        if (!prefabs || !prefabs->Skull) {
            Log::Error("ContentPool: no skull template (PrefabManager.Skull)");
            return nullptr;
        }
        // At the top level: the skull stays where the mower was, whatever happens to the mower.
        obj = Instantiate(prefabs->Skull);
        if (!obj) return nullptr;
    }
    obj->SetActive(true);
    return obj;
}

void ContentPool::SetFreeSkullObj(GameObject* ContentObj) {
    Give(SkullPool, ContentObj);
}

}  // namespace mower
