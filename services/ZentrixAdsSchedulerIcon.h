// The start screen's promotion icon (on the icon template): it moves itself under
// "FrontUI/StartScreen", keeps its offer panel hidden beside it, and once the offer's picture has
// arrived shows itself pulsing at its place. Its own button opens the panel; the panel's download
// button reports the click and opens the offered app's store page, its close button (or the back
// key) hides it.
#pragma once

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"

namespace mower {

class ZentrixAdsSchedulerIcon : public Component {
    MOWER_COMPONENT(ZentrixAdsSchedulerIcon, Component)
public:
    TemplateRef intersitial;  // the offer panel; "ZentrixAdsPrefabs/ZentrixAdsIconIntersitial" when empty
    Ref<GameObject> intersitialObj;  // its copy, hidden until the icon is tapped

    static void Reflect(TypeBuilder<ZentrixAdsSchedulerIcon>& t);

    void onCallIntersitial();
    void onDownload();
    void onClose();

    void Start() override;
    void LateUpdate() override;

    static constexpr const char* kPanelTemplate = "ZentrixAdsPrefabs/ZentrixAdsIconIntersitial";

private:
    Coroutine ShowIcon();
    void FillPanel();
};

}  // namespace mower
