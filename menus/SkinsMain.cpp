// The skin shop: tiles, preview, selection and the video unlock.
#include "menus/SkinsMain.h"

#include <string>

#include "frontend/DontDestroy.h"
#include "frontend/SceneChange.h"
#include "frontend/Window.h"
#include "menus/CommonMain.h"
#include "menus/SkinIcons.h"
#include "menus/SkinModel.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "progression/QuestManager.h"
#include "progression/Var.h"
#include "services/ADS.h"
#include "services/AnalHelper.h"

namespace mower {

// Three fields describe the tile in hand: showModel and showSkin drive the preview, while
// showQuestNumb drives the lock check and the buttons. Start fills them from the saved choice in
// Var, and the tile buttons then change them through separate calls, so they have to be kept in
// step. showQuest asks QuestManager whether the tile is open and picks what appears below it.
// AcceptChange writes the choice back to Var and leaves through BackScreen. A watched video
// returns through the reward handler to WatchIsOver, which credits the quest and runs the same
// display steps again.
MOWER_REGISTER(SkinsMain)

namespace {

void Click() {
    if (CommonMain::Instance) CommonMain::Instance->PlaySound(0);
}

// Points into the menu controller's own list, so use it within the call and do not store it. Null
// means there is no menu controller.
const std::vector<Ref<GameObject>>* Previews() {
    CommonMain* menu = CommonMain::Instance.Get();
    return menu ? &menu->varPlayer : nullptr;
}

void SetShown(const Ref<GameObject>& go, bool shown) {
    if (GameObject* o = go.Get()) o->SetActive(shown);
}

}  // namespace

void SkinsMain::Reflect(TypeBuilder<SkinsMain>& t) {
    t.Field("Select", &SkinsMain::Select)
        .Field("Task", &SkinsMain::Task)
        .Field("ADV", &SkinsMain::ADV)
        .Field("BlockCar", &SkinsMain::BlockCar)
        .Field("Lock", &SkinsMain::Lock)
        .Field("firstChange", &SkinsMain::firstChange)
        .Field("showModel", &SkinsMain::showModel)
        .Field("showQuestNumb", &SkinsMain::showQuestNumb)
        .Field("showSkin", &SkinsMain::showSkin)
        .Field("angle", &SkinsMain::angle)
        .Field("Mark", &SkinsMain::Mark)
        .Method("ChangeModel", &SkinsMain::ChangeModel)
        .Method("ChangeSkin", &SkinsMain::ChangeSkin)
        .Method("showQuest", &SkinsMain::showQuest)
        .Method("AcceptChange", &SkinsMain::AcceptChange)
        .Method("WatchADS", &SkinsMain::WatchADS)
        .Method("OpenAll", &SkinsMain::OpenAll)
        .Method("OpenCar", &SkinsMain::OpenCar)
        .Method("BackScreen", &SkinsMain::BackScreen);
}

bool SkinsMain::VideoTile(int numb) {
    switch (numb) {
        case 14:
        case 15:
        case 17:
        case 18:
        case 20:
        case 22:
        case 23:
            return true;
        default:
            return false;
    }
}

bool SkinsMain::ValidTile(int numb, const char* caller) const {
    if (numb >= 0 && numb < kTiles) return true;
    Log::Error(std::string("SkinsMain.") + caller + ": no tile " + std::to_string(numb));
    return false;
}

void SkinsMain::Awake() {
    RegisterInstance(this);
    if (QuestManager::Instance && Task) QuestManager::Instance->loadQuestUI(Task.Get());
    ADS::SetRewardHandler(ADS::ModeAds::CNT, this, [this] { StartCoroutine(WatchIsOver()); });
}

void SkinsMain::OnDestroy() {
    // The handler set in Awake captures this object, so it must not outlive it.
    ADS::RemoveRewardHandlers(this);
}

void SkinsMain::Start() {
    // The player has seen the shop: the menu's and the results screen's markers go.
    Var::hasNewCar = 0;
    showModel = Var::actModel;
    showSkin = Var::actSkin;
    const auto* previews = Previews();
    const int models = previews ? static_cast<int>(previews->size()) : 0;
    // Tiles are shared out evenly: 6 preview models give 24 / 6 = 4 skins each. With no models the
    // divisor becomes 1, and the range check below then falls back to tile 0.
    const int skins = kTiles / (models > 0 ? models : 1);
    if (showModel < 0 || showModel >= models || showSkin < 0 || showSkin >= skins) {
        Log::Error("SkinsMain: the stored model " + std::to_string(showModel) + " skin " +
                   std::to_string(showSkin) + " is not in the shop; showing tile 0");
        showModel = 0;
        showSkin = 0;
    }
    PaintTiles();
    // Must run before showQuest: its pass over all the quests leaves the last incomplete one in
    // the bar, and showQuest then loads the selected tile's own quest.
    OpenAll();
    // The chosen tile comes up selected, so the screen opens with its select button.
    showQuestNumb = showModel * skins + showSkin;
    // The number already equals showQuestNumb, so opening the screen sends no button event. With 4
    // skins per model, model 2 in skin 1 is tile 2 * 4 + 1 = 9.
    showQuest(showQuestNumb);
    ShowPreview(showModel);
}

void SkinsMain::PaintTiles() {
    const auto* previews = Previews();
    if (!previews) return;
    int n = 0;
    for (const Ref<GameObject>& p : *previews) {
        const SkinModel* model = p ? p->GetComponent<SkinModel>() : nullptr;
        if (!model) {
            Log::Error("SkinsMain: a preview model without its SkinModel; its tiles keep their pictures");
            // Without this model's skin count the first tile of the next model is unknown, so
            // painting stops rather than shifting the later pictures.
            return;
        }
        // The tile counter n runs on across models: after a first model with 4 skins, the second
        // starts at tile 4. An empty tile entry still uses up its number.
        for (int skin = 0;
             skin < static_cast<int>(model->skin.size()) && n < static_cast<int>(BlockCar.size());
             ++skin, ++n) {
            Image* tile = BlockCar[n].Get();
            if (!tile) continue;
            const std::string icon = SkinIcons::Get(*model, skin);
            if (!icon.empty()) tile->sprite = icon;
        }
    }
}

// Only records the model. The preview changes when ChangeSkin runs, so a tile's button has to call
// this one first or the previous model is shown in the new skin.
void SkinsMain::ChangeModel(int numb) {
    Click();
    showModel = numb;
}

void SkinsMain::ChangeSkin(int numb) {
    if (CommonMain* menu = CommonMain::Instance.Get())
        if (AudioSource* engine = menu->CarSound.Get()) {
            const DontDestroy* audio = DontDestroy::Instance.Get();
            // The engine sound takes its mute state from the click sound, and does so before Play
            // so that a muted player hears nothing.
            if (audio && audio->_click) engine->SetMute(audio->_click->mute);
            engine->Play();
        }
    showSkin = numb;
    ShowPreview(showModel);
}

void SkinsMain::ShowPreview(int model) {
    const auto* previews = Previews();
    if (!previews) return;
    if (model < 0 || model >= static_cast<int>(previews->size()) || !(*previews)[model]) {
        Log::Error("SkinsMain: no preview for model " + std::to_string(model));
        return;
    }
    // Hiding starts only after the checks above, so a bad model number leaves the current preview
    // standing.
    for (const Ref<GameObject>& p : *previews) SetShown(p, false);
    GameObject* shown = (*previews)[model].Get();
    shown->SetActive(true);
    // Enabling dresses it, but a model that stayed shown (another skin of it) is dressed here.
    if (SkinModel* dress = shown->GetComponent<SkinModel>()) dress->ApplySkin(showSkin);
}

void SkinsMain::showQuest(int numb) {
    if (!ValidTile(numb, "showQuest")) return;
    // Compared before the field is overwritten below, so tapping the selected tile again is not
    // reported.
    if (numb != showQuestNumb)
        AnalHelper::SendEvent(AnalHelper::TypeEvent::BTN_CNT, "ID", std::to_string(numb), "");
    showQuestNumb = numb;
    MarkTile(numb);
    // LoadTask both answers whether the quest is complete and fills the bar when it is not, so it
    // comes before the bar is shown. Without a quest manager only tile 0 counts as open.
    const bool open = QuestManager::Instance ? QuestManager::Instance->LoadTask(numb) : numb == 0;
    SetShown(Select, open);
    SetShown(Task, !open);
    SetShown(ADV, !open && VideoTile(numb));
}

void SkinsMain::MarkTile(int numb) {
    RectTransform* mark = Mark.Get();
    // Only the upper bound is tested here; showQuest has already refused negative numbers.
    Image* icon = numb < static_cast<int>(BlockCar.size()) ? BlockCar[numb].Get() : nullptr;
    GameObject* tile = icon ? icon->gameObject()->parent() : nullptr;
    RectTransform* place = tile ? tile->GetComponent<RectTransform>() : nullptr;
    if (!mark || !place) return;
    // Half the size difference on each axis. A mark 120 wide on a tile 100 wide gives a border of
    // 10, so for a tile at x 50 the mark goes to x 40.
    const glm::vec2 border = (mark->sizeDelta - place->sizeDelta) * 0.5f;
    mark->SetAnchoredPosition(place->anchoredPosition() - border);
}

void SkinsMain::AcceptChange() {
    // The select button is hidden for locked tiles; a call from elsewhere is refused the same.
    if (QuestManager::Instance && !QuestManager::Instance->LoadTask(showQuestNumb)) {
        Log::Error("SkinsMain.AcceptChange: tile " + std::to_string(showQuestNumb) + " is locked");
        return;
    }
    AnalHelper::SendEvent(AnalHelper::TypeEvent::EV_CHS, "ID_" + std::to_string(showQuestNumb), "", "");
    Click();
    // Saved before BackScreen, which reads actModel to decide which preview stays visible.
    Var::actModel = showModel;
    Var::actSkin = showSkin;
    BackScreen();
}

void SkinsMain::BackScreen() {
    Click();
    if (leaving_) return;
    leaving_ = true;
    if (const auto* previews = Previews()) {
        for (const Ref<GameObject>& p : *previews) SetShown(p, false);
        // Browsing may have left another model on show, so the saved one is put back before the
        // menu returns.
        const int model = Var::actModel;
        if (model >= 0 && model < static_cast<int>(previews->size())) SetShown((*previews)[model], true);
    }
    ShowScene("StartScreen");
}

void SkinsMain::WatchADS() {
    Click();
    if (!ADS::Instance) {
        Log::Error("SkinsMain: no ads controller for the unlock video");
        return;
    }
    // The same mode that Awake registered its handler under, set before the video is requested.
    ADS::Instance->RewardNumb = ADS::ModeAds::CNT;
    ADS::Instance->ShowVideoAds();
}

Coroutine SkinsMain::WatchIsOver() {
    co_await WaitForEndOfFrame{};
    // Read once after the wait and used for the steps below, so the event, the credit and the
    // unlock all concern the same tile even if the selection changes later.
    const int numb = showQuestNumb;
    AnalHelper::SendEvent(AnalHelper::TypeEvent::AD_REW, "ID", std::to_string(numb), "");
    if (QuestManager* quests = QuestManager::Instance.Get()) {
        // Progress goes in before showQuest at the end, since that call asks the quest manager
        // again whether the tile is open.
        quests->addToQuest(numb, 1);
        quests->CheckQuest();
    }
    OpenCar(numb);
    ChangeSkin(showSkin);
    showQuest(numb);
}

// Only removes the locked look and never puts it back, so locked tiles rely on how the scene set
// them up.
void SkinsMain::OpenAll() {
    QuestManager* quests = QuestManager::Instance.Get();
    for (int n = 0; n < kTiles; ++n) {
        // LoadTask writes every quest that is not complete into the bar; the last one stays.
        const bool complete = quests ? quests->LoadTask(n) : n == 0;
        if (complete) OpenCar(n);
    }
}

// The two lists are checked separately, so a short list or an empty entry skips only its own half.
// White is the neutral tint and shows the picture in its own colours.
void SkinsMain::OpenCar(int numb) {
    if (!ValidTile(numb, "OpenCar")) return;
    if (numb < static_cast<int>(BlockCar.size()))
        if (Image* tile = BlockCar[numb].Get()) tile->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    if (numb < static_cast<int>(Lock.size()))
        if (Image* lock = Lock[numb].Get()) lock->gameObject()->SetActive(false);
}

bool SkinsMain::DialogOpen() const {
    const CommonMain* menu = CommonMain::Instance.Get();
    const GameObject* front = menu ? menu->FrontUI.Get() : nullptr;
    if (!front) return false;
    // Looks only at direct children of FrontUI that are active and carry a Window; a dialog nested
    // deeper would not hold back the back key.
    for (std::size_t i = 0; i < front->childCount(); ++i)
        if (GameObject* c = front->child(i); c && c->activeSelf() && c->GetComponent<Window>()) return true;
    return false;
}

void SkinsMain::LateUpdate() {
    // The back key belongs to an open dialog (it closes itself) or a playing video first.
    if (Input::GetBackKeyDown() && !DialogOpen() && !(ADS::Instance && ADS::Instance->videoPlaying()))
        BackScreen();
    // Counted per frame, not per second, and not wrapped here: from 125 it passes zero after 125
    // frames and goes on into negative degrees.
    angle -= 1;
}

}  // namespace mower
