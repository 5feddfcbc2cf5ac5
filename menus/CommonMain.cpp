// Menu panels, the trip to the shop and back, the preview mower and the click.
#include "menus/CommonMain.h"

#include <string>

#include "frontend/DontDestroy.h"
#include "frontend/SceneChange.h"
#include "menus/SkinModel.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "progression/RankManager.h"
#include "progression/Var.h"

namespace mower {

MOWER_REGISTER(CommonMain)

namespace {

// A panel's horizontal size offset: how much wider it is drawn than its anchors allow.
float Offset(GameObject* panel) {
    RectTransform* rt = panel ? panel->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->sizeDelta.x : 0.0f;
}

void AddOffset(GameObject* panel, float amount) {
    if (RectTransform* rt = panel ? panel->GetComponent<RectTransform>() : nullptr) {
        rt->sizeDelta.x += amount;
        rt->Sync();
    }
}

}  // namespace

void CommonMain::Reflect(TypeBuilder<CommonMain>& t) {
    t.Field("goStartScreen", &CommonMain::goStartScreen)
        .Field("goSkinScreen", &CommonMain::goSkinScreen)
        .Field("goOptionScreen", &CommonMain::goOptionScreen)
        .Field("varPlayer", &CommonMain::varPlayer)
        .Field("RankBar", &CommonMain::RankBar)
        .Field("FrontUI", &CommonMain::FrontUI)
        .Field("CarSound", &CommonMain::CarSound)
        .Field("actCouroutine", &CommonMain::actCouroutine)
        .Field("turnSpeed", &CommonMain::turnSpeed)
        .Method("PlaySound", &CommonMain::PlaySound)
        .Method("GoTo", &CommonMain::GoToScreen);
}

void CommonMain::PlaySound(int numbTrack) {
    if (DontDestroy::Instance) DontDestroy::Instance->PlayTrack(numbTrack);
}

void CommonMain::Awake() {
    RegisterInstance(this);
}

void CommonMain::Start() {
    FrontUI = gameObject()->parent();
    CarSound = GetComponent<AudioSource>();
    ShowPreview();
    DontDestroy* audio = DontDestroy::Instance.Get();
    if (CarSound && audio && audio->_click) CarSound->SetMute(audio->_click->mute);
    // Rank-ups and the quest checks run from here, once per visit of a menu scene.
    if (RankManager::Instance && RankBar) RankManager::Instance->loadRankUI(RankBar.Get());
}

void CommonMain::ShowPreview() {
    int model = Var::actModel;
    if (model < 0 || model >= static_cast<int>(varPlayer.size()) || !varPlayer[model]) {
        if (!varPlayer.empty()) Log::Error("CommonMain: no preview for model " + std::to_string(model));
        return;
    }
    // The preview's SkinModel dresses it in the chosen skin as it comes alive; a preview
    // without one keeps the look the scene gave it, and that is worth a line in the log.
    GameObject* preview = varPlayer[model].Get();
    if (!preview->GetComponent<SkinModel>())
        Log::Error("CommonMain: preview " + preview->name() + " has no SkinModel; it keeps its scene skin");
    preview->SetActive(true);
}

GameObject* CommonMain::ShownPreview() const {
    int model = Var::actModel;
    if (model < 0 || model >= static_cast<int>(varPlayer.size())) return nullptr;
    GameObject* go = varPlayer[model].Get();
    return go && go->activeInHierarchy() ? go : nullptr;
}

void CommonMain::Update() {
    // The stand turns on real time, so a paused game still shows the mower going round.
    if (GameObject* go = ShownPreview())
        go->transform().Rotate(glm::vec3(0.0f, turnSpeed * Time::unscaledDeltaTime(), 0.0f));
}

void CommonMain::GoToScreen(int name) {
    if (name < 0 || name > 2) {
        Log::Error("CommonMain.GoTo: no screen " + std::to_string(name));
        return;
    }
    GoTo(static_cast<Screen>(name));
}

void CommonMain::GoTo(Screen name) {
    PlaySound(0);
    if (actCouroutine != 0) return;
    Coroutine routine;
    if (!ScreenCoroutine(name, routine)) return;
    // The routine runs to its first wait inside StartCoroutine and may finish there; a marker
    // keeps its end (which clears the field) from being overwritten by the id.
    actCouroutine = -1;
    CoroutineId id = StartCoroutine(std::move(routine));
    if (actCouroutine == -1) actCouroutine = static_cast<int>(id);
}

bool CommonMain::ScreenCoroutine(Screen name, Coroutine& out) {
    switch (name) {
        case Screen::OptionScreen:
            out = ChangeScreen(goStartScreen, goOptionScreen);
            return true;
        case Screen::SkinsScreen:
            ShowScene("ShopScreen");
            return false;
        case Screen::StartScreen:
            if (goSkinScreen) {
                ShowScene("StartScreen");
                return false;
            }
            out = ChangeScreen(goOptionScreen, goStartScreen);
            return true;
    }
    return false;
}

Coroutine CommonMain::ChangeScreen(Ref<GameObject> from, Ref<GameObject> to) {
    if (!from || !to) {
        Log::Error("CommonMain.ChangeScreen: a panel is missing");
        actCouroutine = 0;
        co_return;
    }
    for (;;) {
        if (!to || !from || Offset(to.Get()) == 0.0f) break;
        if (Offset(from.Get()) < Offset(to.Get())) {
            AddOffset(from.Get(), 50.0f);
        } else if (to->activeSelf()) {
            AddOffset(to.Get(), -50.0f);
        } else {
            from->SetActive(false);
            to->SetActive(true);
        }
        co_await WaitForSecondsRealtime{0.01f};
    }
    actCouroutine = 0;
}

}  // namespace mower
