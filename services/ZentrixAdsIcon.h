// The icon form's loader: asks the promotion server for this app's start-screen offer and
// downloads its picture. Its state is class-level: the loader component only takes the icon
// template at its first frame. The start screen places the icon itself (a copy of
// "ZentrixAdsPrefabs/ZentrixAdsIcon"); the icon appears once the picture has arrived.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "services/ZentrixOffer.h"

namespace mower {

class ZentrixAdsIcon : public Component {
    MOWER_COMPONENT(ZentrixAdsIcon, Component)
public:
    static inline TemplateRef iconTemplate;    // "ZentrixAdsPrefabs/ZentrixAdsIcon", taken at Start
    static inline TemplateRef secondTemplate;  // kept for the editor; nothing reads it
    static inline Ref<GameObject> icon;        // the copy made by Show
    static inline bool IsLoaded = false;       // the offer's picture is ready
    static inline IZentrixAdsListenerIcon* Listener = nullptr;  // owner unsets it before it dies

    // Starts the offer request for network id `key` as a routine on `context`.
    static void LoadAd(const std::string& key, Component* context);
    // Copies the icon template (loading it first when needed); the copy starts hidden.
    static void Show();
    static void DestroyIcon();

    void Start() override;

    static constexpr const char* kIconTemplate = "ZentrixAdsPrefabs/ZentrixAdsIcon";
};

}  // namespace mower
