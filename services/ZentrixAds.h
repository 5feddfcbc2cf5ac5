// The full-screen form's loader: the same offer request as the icon form, for the "games" offer,
// shown as a panel by Show. The game itself uses the icon form; this one serves any host that
// wants a full-screen offer.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"
#include "services/ZentrixOffer.h"

namespace mower {

class ZentrixAds : public Component {
    MOWER_COMPONENT(ZentrixAds, Component)
public:
    static inline TemplateRef panelTemplate;  // "ZentrixAdsPrefabs/ZentrixAdsCanvas", taken at Start
    static inline bool IsLoaded = false;
    static inline IZentrixAdsListener* Listener = nullptr;  // owner unsets it before it dies

    static void LoadAd(const std::string& key, Component* context);
    // Copies the panel (loading the template first when needed); the panel fills itself.
    static void Show();

    void Start() override;

    static constexpr const char* kPanelTemplate = "ZentrixAdsPrefabs/ZentrixAdsCanvas";
};

}  // namespace mower
