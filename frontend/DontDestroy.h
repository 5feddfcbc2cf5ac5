// The one audio and scene-loading object of the whole run. It owns the music source `_fon` and
// the effect source `_click`, applies the stored "music" and "sounds" switches to their mute
// flags, plays music tracks and effect sounds by index, and performs every scene change after
// the splash by putting a copy of the loading screen under the current scene's "LoadingUI".
//
// It is created from the template "MowerArena/Prefabs/DontDestroy" by a boot step, before the
// first scene, and survives every scene load; the same object carries the profile (Var) and the
// language choice (LocalizationManager). A second copy removes itself at creation.
// Failures: an index outside a track list, a missing source or a missing loading screen is a
// log line; without "LoadingUI" or a usable loading screen the scene still loads, directly.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"

namespace mower {

class DontDestroy : public Component {
    MOWER_COMPONENT(DontDestroy, Component)
public:
    static inline Ref<DontDestroy> Instance;

    Ref<AudioSource> _click;              // effect sounds; muted when "sounds" is 0
    Ref<AudioSource> _fon;                // music; muted when "music" is 0
    std::vector<std::string> fonTrack;    // music clips by index (sound resource names)
    std::vector<std::string> soundTrack;  // effect clips by index
    TemplateRef Loadscreen;               // the loading screen; carries a LoadSceneAsinc
    Ref<GameObject> g;                    // the loading-screen copy of the last LoadScene
    std::string _nextScene = "StartScreen";

    static void Reflect(TypeBuilder<DontDestroy>& t);

    void FonOnOff();
    void SoundsOnOf();
    // Music track `index` from the start at `pitch`.
    void PlayFonMusic(int index, float pitch);
    // Effect sound `index`; cuts off the one still playing.
    void PlayTrack(int index);
    // Loads `nextScene` in the background behind a loading screen.
    void LoadScene(const std::string& nextScene);

    void Awake() override;

    // The template the boot step copies.
    static constexpr const char* kTemplate = "MowerArena/Prefabs/DontDestroy";
};

}  // namespace mower
