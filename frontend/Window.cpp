// The dialog base: slide in, slide out and destroy, the back key, the rewarded-video entry.
#include "frontend/Window.h"

#include <cstring>

#include "frontend/DontDestroy.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "services/ADS.h"

namespace mower {

// Moves a dialog's panel with tweens and destroys the dialog's object when the exit tween
// completes. The back key goes through the virtual Close, where the closing_ flag lets one call
// through to the slide-out. New dialogs are copied from a template under the front layer, which is
// found through the peers helpers by type and field name, or else by path.
MOWER_REGISTER(Window)

void Window::Reflect(TypeBuilder<Window>& t) {
    t.Field("_transform", &Window::_transform)
        .Method("Open", &Window::Open)
        .Method("WatchAD", &Window::WatchAD)
        .Method("Close", &Window::Close);
}

void Window::Open() {
    if (!_transform) {
        Log::Error("Window: " + gameObject()->name() + " has no panel to slide in");
        return;
    }
    Tween::LocalMoveY(_transform, kOpenHeight, kOpenSeconds).SetOwner(this);
}

void Window::WatchAD() {
    ADS* ads = ADS::Instance.Get();
    if (!ads) {
        Log::Error("Window.WatchAD: no ads controller");
        return;
    }
    ads->ShowVideoAds();
}

void Window::Close() {
    if (!BeginClose()) return;
    SlideOut();
}

bool Window::BeginClose() {
    if (closing_) return false;
    closing_ = true;
    return true;
}

// Each part adds two tweens, 0.15 s up to scale 1.2 and 0.3 s down to 0, so two parts take 0.9 s
// before the slide-out starts. This does not set closing_; unless the caller has gone through
// BeginClose, the back key can still start a close of its own meanwhile.
void Window::ShrinkAwayThenSlideOut(std::initializer_list<GameObject*> parts) {
    Sequence s = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    for (GameObject* part : parts)
        if (part) s.Append(Tween::Scale(part, 1.2f, 0.15f)).Append(Tween::Scale(part, 0.0f, 0.3f));
    s.OnComplete([this] { SlideOut(); });
}

void Window::SlideOut() {
    GameObject* self = gameObject();
    // With no panel to move there is no tween whose completion could destroy the object, so it
    // goes at once.
    if (!_transform) {
        Destroy(self);
        return;
    }
    Tweens::Kill(_transform.Get());  // an entrance still running would fight the exit
    Tween::LocalMoveY(_transform, kClosedHeight, kCloseSeconds).SetOwner(this).OnComplete([self] {
        Destroy(self);
    });
}

void Window::LateUpdate() {
    // While a video plays the back key belongs to the video (it skips it), not to the dialog under it.
    if (ADS::Instance && ADS::Instance->videoPlaying()) return;
    // Testing closing_ here as well keeps the key from calling a derived Close again during its
    // own animation.
    if (!closing_ && Input::GetBackKeyDown()) Close();
}

GameObject* Window::PanelChild(std::string_view path) const {
    // A dialog without a panel is searched from its own object instead.
    GameObject* panel = _transform ? _transform->gameObject() : gameObject();
    GameObject* child = panel->Find(path);
    if (!child) Log::Error(typeInfo().name() + ": no \"" + std::string(path) + "\" below " + panel->Path());
    return child;
}

void Window::PlayTrack(int index) {
    if (DontDestroy* audio = DontDestroy::Instance.Get()) audio->PlayTrack(index);
}

GameObject* Window::FrontLayer() {
    // An unknown type, no live instance or an empty field all come back as nullptr, and each leads
    // to the lookup by path.
    GameObject* layer = peers::ObjectField(peers::LiveInstance("CommonMain"), "FrontUI");
    if (!layer) layer = FindByPath("FrontUI");
    // A layer on its way out (the scene is being left) would take the dialog down unseen.
    if (layer && layer->PendingDestroy()) return nullptr;
    return layer;
}

GameObject* Window::Create(const TemplateRef& tmpl, std::string_view what) {
    if (!tmpl) {
        Log::Error(std::string(what) + ": template not found" + (tmpl.name.empty() ? "" : ": " + tmpl.name));
        return nullptr;
    }
    GameObject* layer = FrontLayer();
    if (!layer) {
        Log::Error(std::string(what) + ": no front UI layer in this scene");
        return nullptr;
    }
    return Instantiate(tmpl, layer);
}

namespace peers {

Component* LiveInstance(std::string_view type) {
    const TypeInfo* info = FindType(type);
    return info ? info->LiveInstance() : nullptr;
}

GameObject* ObjectField(Component* component, std::string_view field) {
    if (!component) return nullptr;
    const FieldDesc* desc = component->typeInfo().FindField(field);
    // Static fields are refused, as is any field that is not one of the two reference kinds below.
    if (!desc || desc->isStatic) return nullptr;
    void* address = desc->address(component);
    // The address is untyped, so the kind has to be checked before the cast.
    if (desc->kind == FieldKind::ObjectRef) return static_cast<Ref<GameObject>*>(address)->Get();
    if (desc->kind == FieldKind::ComponentRef) {
        // Every Ref<T> is the same {slot, generation} pair, so it reads as a Ref<Component>.
        Ref<Component> ref;
        std::memcpy(static_cast<void*>(&ref), address, sizeof ref);
        Component* target = ref.Get();
        return target ? target->gameObject() : nullptr;
    }
    return nullptr;
}

// Runs just methods without a parameter, since the argument passed is empty. True means that the
// method was found and called, not that it achieved anything.
bool Call(Component* component, std::string_view method) {
    if (!component) return false;
    const MethodDesc* desc = component->typeInfo().FindMethod(method);
    if (!desc || desc->param != EventArg::Kind::None) return false;
    desc->call(component, EventArg{});
    return true;
}

}  // namespace peers

}  // namespace mower
