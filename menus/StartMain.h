// The main-menu panel of "StartScreen": it shows the nickname, the newbie-quest progress and the
// new-skin badge, starts the menu music, and carries the panel's actions: play, play one level
// up after a rewarded video, skins, options, rating, the newbie-quest dialog, the nickname, the
// difficulty switch and the seasonal (Halloween) check.
//
// The seasonal check reads the wall clock through the engine (local calendar day), so the
// runner's `date` drives it. An empty nickname is kept as "" for the run and stored as
// "PLAYER_1" by the profile; the field's character limit is scene data.
// Failures: without CommonMain the actions skip the click, the dialogs and the panel switch;
// without the ads controller the video button does nothing but log.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class StartMain : public Component {
    MOWER_COMPONENT(StartMain, Component)
public:
    static inline Ref<StartMain> Instance;

    Ref<InputField> txtNickname;                    // shows and edits the nickname
    Ref<Image> imgNewSkins;                         // the badge on the skins button
    std::vector<Ref<GameObject>> btnForFirstStart;  // hidden until a first match was finished
    Ref<Text> txtNewbieQuest;                       // newbie-quest progress; its parent is the entry
    Ref<Toggle> HardModOn;                          // the difficulty switch

    static void Reflect(TypeBuilder<StartMain>& t);

    void Play();
    // true from the button (asks for the video); false once the video was watched in full.
    void PlayWithADV(bool isStart);
    void Skins();
    void Options();
    void OpenRate();
    void NewbieQuest();
    // Takes the nickname from the edited field (the text it passes is the field's own).
    void changeNickname(const std::string& text);
    void CheckQuests();
    void CheckABTest();
    void HalloweenTimer();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Click();
    void PlayWithAdvButton() { PlayWithADV(true); }

    bool leaving_ = false;  // Play has asked for the match scene
};

}  // namespace mower
