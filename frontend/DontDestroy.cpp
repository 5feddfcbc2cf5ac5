// Music, effect sounds and scene changes behind the loading screen.
#include "frontend/DontDestroy.h"

#include "frontend/LoadSceneAsinc.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace mower {

// Keeps one object alive across scene changes that owns the music source, the effect source and
// the way into the next scene. A boot step creates it from a template unless one is live; Awake
// then claims the single instance and applies the stored mute settings. Scene changes go through
// LoadScene, which hangs a loading screen under the current scene's "LoadingUI" object and hands
// the scene name to it, or loads directly when either piece is missing.
MOWER_REGISTER(DontDestroy)

namespace {

// The named object in the current scene (not among the survivors), active ones first.
GameObject* FindInScene(const std::string& name) {
    // Remembers the first inactive match while the walk goes on, so an active object found later
    // still wins; null comes back only if the name is nowhere.
    GameObject* inactive = nullptr;
    std::vector<GameObject*> stack;
    // Survivors carry scene handle -1 and are left out with their whole subtree, as are roots
    // already waiting to be destroyed. Children are not tested for pending destruction.
    for (GameObject* root : SceneManager::RootObjects())
        if (root->sceneHandle() != -1 && !root->PendingDestroy()) stack.push_back(root);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->name() == name) {
            if (go->activeInHierarchy()) return go;
            if (!inactive) inactive = go;
        }
        for (GameObject* child : go->children()) stack.push_back(child);
    }
    return inactive;
}

}  // namespace

void DontDestroy::Reflect(TypeBuilder<DontDestroy>& t) {
    t.Field(MOWER_MEMBER(_click))
        .Field(MOWER_MEMBER(_fon))
        .Field(MOWER_MEMBER(fonTrack))
        .Field(MOWER_MEMBER(soundTrack))
        .Field(MOWER_MEMBER(Loadscreen))
        .Field(MOWER_MEMBER(g))
        .Field(MOWER_MEMBER(_nextScene))
        .Method("FonOnOff", &DontDestroy::FonOnOff)
        .Method("SoundsOnOf", &DontDestroy::SoundsOnOf)
        .Method("PlayTrack", &DontDestroy::PlayTrack)
        .Method("LoadScene", &DontDestroy::LoadScene);
}

void DontDestroy::Awake() {
    // A duplicate must leave before DontDestroyOnLoad, or it would outlive its scene beside the
    // first one.
    if (!RegisterInstance(this)) {
        Log::Info("DontDestroy: one is already live; the copy in " + gameObject()->Path() +
                  " removes itself");
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());
    FonOnOff();
    SoundsOnOf();
}

void DontDestroy::FonOnOff() {
    if (_fon)
        _fon->SetMute(Prefs::GetInt("music", 1) == 0);
    else
        Log::Error("DontDestroy: no music source");
}

void DontDestroy::SoundsOnOf() {
    if (_click)
        _click->SetMute(Prefs::GetInt("sounds", 1) == 0);
    else
        Log::Error("DontDestroy: no effect source");
}

void DontDestroy::PlayFonMusic(int index, float pitch) {
    if (!_fon) {
        Log::Error("DontDestroy.PlayFonMusic: no music source");
        return;
    }
    // The cast keeps the comparison signed. With three tracks, 0 to 2 pass, while -1 and 3 are
    // logged and leave the source as it was.
    if (index < 0 || index >= static_cast<int>(fonTrack.size())) {
        Log::Error("DontDestroy.PlayFonMusic: no music track " + std::to_string(index));
        return;
    }
    _fon->SetPitch(pitch);
    _fon->SetClip(fonTrack[index]);
    _fon->Play();
}

void DontDestroy::PlayTrack(int index) {
    if (!_click) {
        Log::Error("DontDestroy.PlayTrack: no effect source");
        return;
    }
    if (index < 0 || index >= static_cast<int>(soundTrack.size())) {
        Log::Error("DontDestroy.PlayTrack: no effect sound " + std::to_string(index));
        return;
    }
    // Effects share this one source, so each call replaces the clip set by the one before.
    _click->SetClip(soundTrack[index]);
    _click->Play();
}

void DontDestroy::LoadScene(const std::string& nextScene) {
    _nextScene = nextScene;
    GameObject* parent = FindInScene("LoadingUI");
    if (!parent) {
        // Every scene that changes scenes is meant to have one; going on beats leaving the
        // player stuck on this screen.
        Log::Error("DontDestroy.LoadScene: no \"LoadingUI\" in scene " + SceneManager::ActiveSceneName() +
                   "; loading " + nextScene + " without a loading screen");
        SceneManager::LoadScene(nextScene);
        return;
    }
    GameObject* copy = Instantiate(Loadscreen, parent);
    LoadSceneAsinc* loader = copy ? copy->GetComponent<LoadSceneAsinc>() : nullptr;
    if (!loader) {
        Log::Error("DontDestroy.LoadScene: the loading screen " + Loadscreen.name +
                   " has no LoadSceneAsinc; loading " + nextScene + " directly");
        // The unusable copy is removed before the direct load, so it is not left covering the
        // screen.
        if (copy) Destroy(copy);
        SceneManager::LoadScene(nextScene);
        return;
    }
    g = copy;
    loader->LoadScene(_nextScene);
}

// The long-lived objects exist before the first scene, at a real start and in the runner alike.
// The ads controller, which hands every later scene change to LoadScene, follows at step 45.
[[maybe_unused]] static const bool gBootStep = Application::RegisterBootStep(40, "long-lived objects", [] {
    // Leaves an existing instance alone, so running the step again makes no duplicate.
    if (DontDestroy::Instance) return;
    TemplateRef t = Resources::LoadTemplate(DontDestroy::kTemplate);
    if (!Instantiate(t))
        Log::Error("boot: the long-lived object could not be created from " +
                   std::string(DontDestroy::kTemplate));
});

}  // namespace mower
