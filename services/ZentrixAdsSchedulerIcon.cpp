// The pulsing promotion icon and its offer panel.
#include "services/ZentrixAdsSchedulerIcon.h"

#include "platform/app.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/ZentrixAdsIcon.h"
#include "services/ZentrixClient.h"
#include "services/ZentrixPanel.h"

namespace mower {

// Puts the promotion icon on the start screen and prepares its offer panel. Start parks the icon
// off-screen, makes one inactive panel copy and wires its buttons; ShowIcon then waits for the
// picture and brings the icon into view. onCallIntersitial opens the panel, while onDownload and
// onClose hide it again and tell ZentrixAdsIcon's listener. The same copy serves each opening, so
// closing must hide it, not destroy it.
MOWER_REGISTER(ZentrixAdsSchedulerIcon)

void ZentrixAdsSchedulerIcon::Reflect(TypeBuilder<ZentrixAdsSchedulerIcon>& t) {
    t.Field("intersitial", &ZentrixAdsSchedulerIcon::intersitial);
    t.Field("intersitialObj", &ZentrixAdsSchedulerIcon::intersitialObj);
    t.Method("onCallIntersitial", &ZentrixAdsSchedulerIcon::onCallIntersitial);
    t.Method("onDownload", &ZentrixAdsSchedulerIcon::onDownload);
    t.Method("onClose", &ZentrixAdsSchedulerIcon::onClose);
}

namespace {

// "FrontUI/StartScreen" as a root path, or below an object named "FrontUI" anywhere (the menu's
// canvas may hold the front layer as a child).
GameObject* FindStartScreen() {
    if (GameObject* screen = FindByPath("FrontUI/StartScreen")) return screen;
    std::vector<GameObject*> open = SceneManager::RootObjects();
    while (!open.empty()) {
        GameObject* go = open.back();
        open.pop_back();
        // A "FrontUI" without a "StartScreen" does not end the search: its children are added like
        // those of other objects, and the walk goes on until the list is empty.
        if (go->name() == "FrontUI")
            if (GameObject* screen = go->Find("StartScreen")) return screen;
        open.insert(open.end(), go->children().begin(), go->children().end());
    }
    return nullptr;
}

}  // namespace

void ZentrixAdsSchedulerIcon::Start() {
    GameObject* go = gameObject();
    // The icon moves before the panel is made, because the panel is created under the icon's
    // parent and would otherwise land under the old one.
    if (GameObject* screen = FindStartScreen()) go->SetParent(screen, false);
    // Off the visible area until the picture is there.
    if (auto* rt = go->GetComponent<RectTransform>()) rt->SetAnchoredPosition({500.0f, -500.0f});
    if (Image* image = go->GetComponent<Image>()) image->sprite = ZentrixAdIcon::sprite();

    if (!intersitial) intersitial = Resources::LoadTemplate(kPanelTemplate);
    // The panel is a sibling of the icon, not its child, so the icon's pulsing scale does not
    // reach it.
    if (GameObject* panel = Instantiate(intersitial, go->parent())) {
        intersitialObj = panel;
        FillPanel();
        if (GameObject* download = panel->Find("Panel/BodyPanel/GoBtn"))
            if (Button* b = download->GetComponent<Button>())
                b->onClick.AddListener([this] { onDownload(); });
        if (GameObject* close = panel->Find("Panel/BodyPanel/Header/closeBtn"))
            if (Button* b = close->GetComponent<Button>()) b->onClick.AddListener([this] { onClose(); });
        panel->SetActive(false);
    }
    StartCoroutine(ShowIcon());
}

void ZentrixAdsSchedulerIcon::FillPanel() {
    zentrix::FillPanel(intersitialObj.Get(), ZentrixAdIcon::sprite(), ZentrixAdIcon::Name());
}

// Looks for the picture every half second without a time limit, so without one the icon stays
// parked at (500, -500) and its button is not enabled here. When the picture is already there the
// wait is skipped and the icon moves to (50, -375) straight away.
Coroutine ZentrixAdsSchedulerIcon::ShowIcon() {
    while (ZentrixAdIcon::sprite().empty()) co_await WaitForSeconds{0.5f};
    GameObject* go = gameObject();
    if (Button* b = go->GetComponent<Button>()) b->interactable = true;
    if (Image* image = go->GetComponent<Image>()) {
        image->sprite = ZentrixAdIcon::sprite();
        image->color = Color{1, 1, 1, 1};
    }
    if (auto* rt = go->GetComponent<RectTransform>()) rt->SetAnchoredPosition({50.0f, -375.0f});
    if (GameObject* label = go->Find("Text")) label->SetActive(true);
    // Swells to 1.1 in one second and returns in the next, so a full pulse takes two seconds; -1
    // repeats it without end.
    Tween::Scale(go, glm::vec3(1.1f, 1.1f, 1.0f), 1.0f).SetLoops(-1, LoopMode::Yoyo);
}

void ZentrixAdsSchedulerIcon::onCallIntersitial() {
    if (!intersitialObj) return;
    intersitialObj->SetActive(true);
    intersitialObj->SetAsLastSibling();
    // Filled again at each opening, since the fill in Start may have run before the offer's
    // picture and name arrived.
    FillPanel();
}

void ZentrixAdsSchedulerIcon::onDownload() {
    if (ZentrixAdsIcon::Listener) ZentrixAdsIcon::Listener->onClose();
    // The report can run on this component because only the panel is hidden below; the icon object
    // that carries the routine is not destroyed here.
    StartCoroutine(zentrix::ReportClick(zentrix::Form::Icon, ZentrixAdIcon::Key()));
    Application::OpenURL(ZentrixAdIcon::GameURL());
    if (intersitialObj) intersitialObj->SetActive(false);
}

void ZentrixAdsSchedulerIcon::onClose() {
    if (intersitialObj) intersitialObj->SetActive(false);
    if (ZentrixAdsIcon::Listener) ZentrixAdsIcon::Listener->onClose();
}

// The activeSelf test keeps the back key from sending the listener an onClose while no offer is
// open.
void ZentrixAdsSchedulerIcon::LateUpdate() {
    // The open offer is an overlay like a dialog: the back key closes it, as its close button does.
    if (intersitialObj && intersitialObj->activeSelf() && Input::GetBackKeyDown()) onClose();
}

}  // namespace mower
