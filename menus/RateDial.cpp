// The rating dialog.
#include "menus/RateDial.h"

#include "menus/CommonMain.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "services/AnalHelper.h"
#include "services/BuildSettings.h"

namespace mower {

// Takes a star rating and ends either at the store page or with a closing animation. Start finds
// the parts by child name and only then calls Open, whose pulse needs the send button. Pressing a
// star records and colours it; the release reads ChoosenStar and picks the feedback field or
// onClickSend(true). onClickSend checks closing() first, so a dialog on its way out reports no
// second answer.
MOWER_REGISTER(RateDial)

void RateDial::Reflect(TypeBuilder<RateDial>& t) {
    t.Field("ChoosenStar", &RateDial::ChoosenStar)
        .Field("goStars", &RateDial::goStars)
        .Field("trInputField", &RateDial::trInputField)
        .Field("btnSend", &RateDial::btnSend)
        .Field("Star", &RateDial::Star)
        .Field("StarFase", &RateDial::StarFase)
        .Method("onTouchDownStar", &RateDial::onTouchDownStar)
        .Method("onTouchUpStar", &RateDial::onTouchUpStar)
        .Method("onClickSend", &RateDial::onClickSend);
}

void RateDial::Click() {
    if (CommonMain* menu = CommonMain::Instance.Get()) menu->PlaySound(0);
}

void RateDial::Start() {
    if (GameObject* stars = PanelChild("stars")) {
        goStars = stars;
        Star.clear();
        // Every image below the row, in hierarchy order: one per star.
        std::vector<GameObject*> pending(stars->children().rbegin(), stars->children().rend());
        // A depth-first walk with an explicit stack: children are pushed in reverse, so the first
        // child is popped first. With children A and B, and A1 below A, the visit order is A, A1,
        // B. onTouchDownStar depends on this order because it colours the stars by index.
        while (!pending.empty()) {
            GameObject* go = pending.back();
            pending.pop_back();
            if (Image* img = go->GetComponent<Image>()) Star.push_back(img);
            for (auto it = go->children().rbegin(); it != go->children().rend(); ++it) pending.push_back(*it);
        }
    }
    if (GameObject* field = PanelChild("InputField")) {
        trInputField = field->GetComponent<RectTransform>();
        // Collapsed, the field's hint would still draw over the stars: it stays hidden until opened.
        if (trInputField && trInputField->sizeDelta.y <= 0.0f) field->SetActive(false);
    }
    if (GameObject* send = PanelChild("send")) btnSend = send->GetComponent<Button>();
    Open();
    AnalHelper::SendReportB("rate_us", "show_reason", std::string("player_open"));
}

void RateDial::Open() {
    Window::Open();
    pulses_ = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    pulses_.AppendInterval(1.0f);
    if (btnSend)
        pulses_.Append(Tween::Scale(btnSend.Get(), glm::vec3(1.2f, 1.2f, 0.0f), 0.75f))
            .Append(Tween::Scale(btnSend.Get(), glm::vec3(1.0f, 1.0f, 0.0f), 0.15f));
}

void RateDial::onTouchDownStar(int star) {
    Click();
    if (star < 1 || star > 5) {
        Log::Error("RateDial: no star " + std::to_string(star));
        return;
    }
    const Color off = StarFase.size() > 0 ? StarFase[0] : Color{0.6f, 0.6f, 0.6f, 1.0f};
    const Color on = StarFase.size() > 1 ? StarFase[1] : Color{1.0f, 0.8f, 0.1f, 1.0f};
    // Stars count from 1 and the list from 0: star 3 turns indexes 0 to 2 on and the rest off,
    // which also takes back a higher choice made before.
    for (std::size_t i = 0; i < Star.size(); ++i)
        if (Image* img = Star[i].Get()) img->color = int(i) < star ? on : off;
    ChoosenStar = star;
}

void RateDial::onTouchUpStar() {
    // While ChoosenStar is still 0 neither branch runs. The choice outlives the hidden star row,
    // so a later onClickSend still reports it.
    if (ChoosenStar >= 1 && ChoosenStar <= 3) {
        if (btnSend) btnSend->interactable = true;
        if (goStars) goStars->SetActive(false);
        if (RectTransform* field = trInputField.Get()) {
            field->sizeDelta = {600.0f, 200.0f};
            field->gameObject()->SetActive(true);
        }
    } else if (ChoosenStar >= 4) {
        onClickSend(true);
    }
}

std::string RateDial::StoreURL() {
    const std::string page = BuildSettings::Get("store.appPageUrl");
    if (page.empty()) {
        Log::Error("RateDial: no \"store.appPageUrl\" in the build settings");
        return "";
    }
    // Joined with no separator, so the setting has to end exactly where the identifier begins.
    return page + Application::identifier();
}

void RateDial::onClickSend(bool send) {
    if (closing()) return;
    Click();
    AnalHelper::SendReportB("rate_us", "rate_result", ChoosenStar);
    AnalHelper::SendEvent(AnalHelper::TypeEvent::EV_RATE, "1", std::to_string(ChoosenStar));
    if (send) {
        if (std::string url = StoreURL(); !url.empty()) Application::OpenURL(url);
        closing_ = true;  // gone at once: the back key must not start a slide on a dying dialog
        Destroy(gameObject());
    } else {
        Close();
    }
}

void RateDial::Close() {
    if (!BeginClose()) return;
    // The pulse and the closing sequence both scale the send button, so the pulse has to stop
    // before the new one starts. The button then grows for 0.15 s and shrinks to nothing in 0.3 s
    // before SlideOut runs.
    StopPulses();
    Prefs::SetInt("showRating", 1);
    Sequence s = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    if (btnSend)
        s.Append(Tween::Scale(btnSend.Get(), glm::vec3(1.2f, 1.2f, 0.0f), 0.15f))
            .Append(Tween::Scale(btnSend.Get(), glm::vec3(0.0f), 0.3f));
    s.OnComplete([this] { SlideOut(); });
}

}  // namespace mower
