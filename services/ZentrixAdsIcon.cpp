// Icon offer: request, picture, icon copies.
#include "services/ZentrixAdsIcon.h"

#include "platform/resources.h"
#include "platform/scene.h"
#include "services/ZentrixLoad.h"

namespace mower {

// Requests the icon offer through the shared loader and holds a handle to the icon copy that Show
// makes and DestroyIcon removes.
MOWER_REGISTER(ZentrixAdsIcon)

void ZentrixAdsIcon::Start() {
    iconTemplate = Resources::LoadTemplate(kIconTemplate);
}

void ZentrixAdsIcon::LoadAd(const std::string& key, Component* context) {
    zentrix::LoadOffer<ZentrixAdIcon>(zentrix::Form::Icon, key, context, IsLoaded, Listener);
}

void ZentrixAdsIcon::Show() {
    if (!iconTemplate) iconTemplate = Resources::LoadTemplate(kIconTemplate);
    GameObject* copy = Instantiate(iconTemplate);
    if (!copy) return;
    copy->SetActive(false);
    icon = copy;
}

void ZentrixAdsIcon::DestroyIcon() {
    if (icon) Destroy(icon.Get());
    // Cleared at once, so a second call finds no icon and does not ask for its destruction again.
    icon = nullptr;
}

}  // namespace mower
