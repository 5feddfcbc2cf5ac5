// The controller of each menu scene (the main menu and the skin shop). It switches the menu's
// panels with the stretch transition, turns a trip to the shop or back into a scene change
// through the ads controller, shows the chosen mower (model and skin from the profile) turning
// on its stand, hands the rank bar to the rank manager, and plays the click for every button.
//
// One switch runs at a time: while `actCouroutine` is set, GoTo only clicks. The transition
// waits in real time, so it also runs while the game's time scale is 0.
// Failures: a missing panel, preview or source is a log line and that step is skipped.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"

namespace mower {

class CommonMain : public Component {
    MOWER_COMPONENT(CommonMain, Component)
public:
    enum class Screen { StartScreen = 0, SkinsScreen = 1, OptionScreen = 2 };

    static inline Ref<CommonMain> Instance;

    Ref<GameObject> goStartScreen;           // the main-menu panel
    Ref<GameObject> goSkinScreen;            // set only in the shop: going back is a scene change
    Ref<GameObject> goOptionScreen;          // the options panel
    std::vector<Ref<GameObject>> varPlayer;  // one preview model per mower model number
    Ref<GameObject> RankBar;                 // handed to the rank manager at the first frame
    Ref<GameObject> FrontUI;                 // where dialogs are created: this object's parent
    Ref<AudioSource> CarSound;               // the preview mower's engine
    int actCouroutine = 0;                   // the running switch (0: none)
    float turnSpeed = 24.0f;                 // degrees per real second the preview turns

    static void Reflect(TypeBuilder<CommonMain>& t);

    // DontDestroy's effect sound `numbTrack`.
    void PlaySound(int numbTrack);
    void GoTo(Screen name);
    // The same, for buttons (0 main menu, 1 skin shop, 2 options).
    void GoToScreen(int name);

    void Awake() override;
    void Start() override;
    void Update() override;

    // The preview that is shown (varPlayer[actModel]), or nullptr.
    GameObject* ShownPreview() const;

private:
    // The switch to run, or an empty routine when the request became a scene change.
    bool ScreenCoroutine(Screen name, Coroutine& out);
    Coroutine ChangeScreen(Ref<GameObject> from, Ref<GameObject> to);
    void ShowPreview();
};

}  // namespace mower
