// The options panel of the main menu: the music and sound switches (applied at once through the
// audio object and stored as "music" / "sounds", 1 on and 0 off), the back key while options are
// open (it closes an open consent window first, then an open policy view, and only then goes back
// to the menu), and the way back. The switch pictures are index 0 off, 1 on; a stored value other
// than 0 or 1 (written by something else) reads as on.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class OptionMain : public Component {
    MOWER_COMPONENT(OptionMain, Component)
public:
    static inline Ref<OptionMain> Instance;

    Ref<Image> imgMusic;
    Ref<Image> imgSound;
    std::vector<std::string> sprMusic;  // off, on
    std::vector<std::string> sprSound;  // off, on
    Ref<GameObject> ApplyPolicyWindow;  // the consent window opened over the options
    Ref<GameObject> PrivacyPolicy;      // the policy view opened over the options

    static void Reflect(TypeBuilder<OptionMain>& t);

    void LoadOptions();
    void ClickMusic();
    void ClickSound();
    void BackScreen();

    void Awake() override;
    void LateUpdate() override;

private:
    static void Click();
};

}  // namespace mower
