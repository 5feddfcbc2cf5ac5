// The base of every pop-up dialog (quest completed, newbie quest, rank up, the gifts, rating).
// A dialog is a copy of a template made under the current screen's front UI layer (or an object
// placed in a scene); its panel `_transform` slides in to local height 200 over 1 s on Open and
// away to 1200 over 1.5 s on Close, after which the dialog's object is destroyed. The back key
// calls Close through the virtual, so a dialog with its own closing animation runs it.
// WatchAD starts a rewarded video; the caller sets the video's reason on the ads controller first.
//
// Limits: a dialog closes once (a second Close, say a back key during the slide-out, is
// ignored). Times are game seconds of the tweens. Main thread only.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace mower {

class Window : public Component {
    MOWER_COMPONENT(Window, Component)
public:
    static constexpr float kOpenHeight = 200.0f;     // local y of the panel when shown
    static constexpr float kClosedHeight = 1200.0f;  // local y it slides out to
    static constexpr float kOpenSeconds = 1.0f;
    static constexpr float kCloseSeconds = 1.5f;

    Ref<RectTransform> _transform;  // the panel that slides; children are looked up below it

    static void Reflect(TypeBuilder<Window>& t);

    // Operations a dialog may replace, in this order.
    virtual void Open();
    virtual void WatchAD();
    virtual void Close();

    // True once Close has started the slide-out.
    bool closing() const { return closing_; }

    // A dialog with no set-up of its own opens at its first frame.
    void Start() override { Open(); }
    void LateUpdate() override;  // the back key

    // The layer dialogs are created under in the current screen: the menu controller's FrontUI
    // when a menu scene is live, else the scene root "FrontUI"; nullptr (and a log line from
    // Create) when there is neither.
    static GameObject* FrontLayer();
    // Copies a dialog template under FrontLayer(). nullptr, with a log line naming `what`, when
    // the template or the layer is missing.
    static GameObject* Create(const TemplateRef& tmpl, std::string_view what);

protected:
    // The panel's child at `path` (nullptr with a log line naming the dialog when missing).
    GameObject* PanelChild(std::string_view path) const;
    // Effect sound `index` through the audio object, when there is one.
    static void PlayTrack(int index);
    // Marks the dialog as closing; false when it already was, so the back key and the buttons
    // cannot start a close twice. Derived Close overrides call it first.
    bool BeginClose();
    // The base slide-out, then the object is destroyed.
    void SlideOut();
    // The accept animation of the reward dialogs: each of `parts` (empty ones skipped) pops up and
    // shrinks away in turn, then the base slide-out.
    void ShrinkAwayThenSlideOut(std::initializer_list<GameObject*> parts);

    // The entrance pulses of a derived dialog; its own close stops them so the two do not fight.
    void StopPulses() { pulses_.Kill(); }

    bool closing_ = false;
    Sequence pulses_;
};

// Links to screens that are looked up by class name, for screens that may be built later than
// this code (the skin shop) or in parallel with it: their live Instance, a reference field of
// it, or one of its operations. Each answers nullptr/false when the class or field is unknown.
namespace peers {
Component* LiveInstance(std::string_view type);
GameObject* ObjectField(Component* component, std::string_view field);
bool Call(Component* component, std::string_view method);
}  // namespace peers

}  // namespace mower
