// The options panel.
#include "menus/OptionMain.h"

#include "frontend/DontDestroy.h"
#include "menus/CommonMain.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace mower {

// Keeps each switch in step across the stored preference, the mute flag of the audio source and
// the picture on the panel. A click derives the new stored value from the current mute flag, tells
// the audio object to switch, then redraws the pictures from the preferences. The back key closes
// one layer per press and ends in CommonMain's switch to the start screen.
MOWER_REGISTER(OptionMain)

namespace {
// The picture of a stored switch; anything but 0 shows "on", as the audio object hears it.
std::string Picture(const std::vector<std::string>& pictures, const char* key) {
    // Folded to 0 or 1 so that it can index the list directly: a stored 7 gives 1, the on picture.
    // A list with a single picture shows that one for both states.
    const int on = Prefs::GetInt(key, 1) == 0 ? 0 : 1;
    if (pictures.size() < 2) {
        Log::Error(std::string("OptionMain: the ") + key + " switch needs an off and an on picture");
        return pictures.empty() ? std::string() : pictures.back();
    }
    return pictures[std::size_t(on)];
}
}  // namespace

void OptionMain::Reflect(TypeBuilder<OptionMain>& t) {
    t.Field("imgMusic", &OptionMain::imgMusic)
        .Field("imgSound", &OptionMain::imgSound)
        .Field("sprMusic", &OptionMain::sprMusic)
        .Field("sprSound", &OptionMain::sprSound)
        .Field("ApplyPolicyWindow", &OptionMain::ApplyPolicyWindow)
        .Field("PrivacyPolicy", &OptionMain::PrivacyPolicy)
        .Method("LoadOptions", &OptionMain::LoadOptions)
        .Method("ClickMusic", &OptionMain::ClickMusic)
        .Method("ClickSound", &OptionMain::ClickSound)
        .Method("BackScreen", &OptionMain::BackScreen);
}

void OptionMain::Awake() {
    if (!Instance) Instance = this;
    LoadOptions();
}

void OptionMain::LoadOptions() {
    if (Image* img = imgMusic.Get()) img->sprite = Picture(sprMusic, "music");
    if (Image* img = imgSound.Get()) img->sprite = Picture(sprSound, "sounds");
}

void OptionMain::Click() {
    if (CommonMain* menu = CommonMain::Instance.Get()) menu->PlaySound(0);
}

void OptionMain::ClickMusic() {
    Click();
    DontDestroy* audio = DontDestroy::Instance.Get();
    if (!audio || !audio->_fon) {
        Log::Error("OptionMain: no music source to switch");
        return;
    }
    // Read before the switch, so it is the inverse of the current state: a muted source stores 1,
    // an unmuted one 0. LoadOptions reads the preference back, so it has to follow this write.
    Prefs::SetInt("music", audio->_fon->mute ? 1 : 0);
    audio->FonOnOff();
    LoadOptions();
}

void OptionMain::ClickSound() {
    Click();  // before the switch: turning sounds off still clicks
    DontDestroy* audio = DontDestroy::Instance.Get();
    if (!audio || !audio->_click) {
        Log::Error("OptionMain: no effect source to switch");
        return;
    }
    Prefs::SetInt("sounds", audio->_click->mute ? 1 : 0);
    audio->SoundsOnOf();
    LoadOptions();
    // The preview engine is a source of its own. It copies the flag after SoundsOnOf, so that it
    // gets the new state.
    if (CommonMain* menu = CommonMain::Instance.Get())
        if (AudioSource* engine = menu->CarSound.Get()) engine->SetMute(audio->_click->mute);
}

void OptionMain::BackScreen() {
    CommonMain* menu = CommonMain::Instance.Get();
    if (!menu) return;
    Click();
    menu->GoTo(CommonMain::Screen::StartScreen);
}

void OptionMain::LateUpdate() {
    if (!Input::GetBackKeyDown()) return;
    if (GameObject* w = ApplyPolicyWindow.Get(); w && w->activeSelf()) {
        w->SetActive(false);
    } else if (GameObject* p = PrivacyPolicy.Get(); p && p->activeSelf()) {
        p->SetActive(false);
    } else {
        BackScreen();
    }
}

}  // namespace mower
