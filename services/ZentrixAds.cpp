// Full-screen offer: request, picture, panel copies.
#include "services/ZentrixAds.h"

#include "platform/resources.h"
#include "platform/scene.h"
#include "services/ZentrixLoad.h"

namespace mower {

// Requests the full-screen offer through the shared loader, giving it this class's IsLoaded and
// Listener, and shows the offer by copying the panel template.
MOWER_REGISTER(ZentrixAds)

void ZentrixAds::Start() {
    panelTemplate = Resources::LoadTemplate(kPanelTemplate);
}

void ZentrixAds::LoadAd(const std::string& key, Component* context) {
    zentrix::LoadOffer<ZentrixAd>(zentrix::Form::FullScreen, key, context, IsLoaded, Listener);
}

void ZentrixAds::Show() {
    // Show is static and may be called before Start has taken the template.
    if (!panelTemplate) panelTemplate = Resources::LoadTemplate(kPanelTemplate);
    Instantiate(panelTemplate);
}

}  // namespace mower
