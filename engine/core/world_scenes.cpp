// The world's scenes: load requests, survivors across loads, and swapping the active scene.
#include "engine/core/scene_data.h"
#include "engine/core/world.h"
#include "engine/core/world_pending_load.h"
#include "platform/log.h"

namespace mower {

void World::MarkSurvivor(GameObject* root) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = -1;
        for (GameObject* c : g->children_) stack.push_back(c);
    }
}

void World::RequestLoad(std::string name, std::shared_ptr<AsyncLoad> async) {
    std::string error;
    auto data = LoadSceneData(name, &error);
    if (!data) {
        Log::Error("LoadScene: " + error);
        if (async) {
            async->failed = true;
            async->isDone = true;
        }
        return;
    }
    if (pendingLoad_ && pendingLoad_->async) {
        // A newer request replaces a background load that has not finished.
        pendingLoad_->async->isDone = true;
        pendingLoad_->async->failed = true;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = std::move(name);
    pendingLoad_->async = std::move(async);
    pendingLoad_->data = std::move(data);
}

void World::UnloadScenes() {
    for (GameObject* root : std::vector<GameObject*>(roots_))
        if (root->scene_ != -1) MarkDestroy(root);
    DestroyPending();
}

void World::ApplyPendingLoad() {
    if (!pendingLoad_) return;
    PendingLoad& p = *pendingLoad_;
    if (p.async) {
        // A background load takes at least one frame and then waits for permission.
        ++p.framesWaited;
        p.async->progress = 0.9f;
        if (p.framesWaited < 2 || !p.async->allowSceneActivation) return;
    }
    auto load = std::move(pendingLoad_);
    UnloadScenes();
    activeScene_ = ++sceneCounter_;
    activeSceneName_ = load->name;
    InstantiateScene(*load->data, activeScene_);
    if (load->async) {
        load->async->progress = 1.0f;
        load->async->isDone = true;
    }
}

void World::ApplyLoadNow() {
    if (pendingLoad_ && !pendingLoad_->async) ApplyPendingLoad();
}

}  // namespace mower
