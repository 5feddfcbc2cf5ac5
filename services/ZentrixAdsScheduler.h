// The full-screen offer panel (on its template): fills itself from the full-screen offer at its
// first frame; download reports the click, opens the store page and closes the panel; close
// closes it. Its buttons are bound in the template.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class ZentrixAdsScheduler : public Component {
    MOWER_COMPONENT(ZentrixAdsScheduler, Component)
public:
    static void Reflect(TypeBuilder<ZentrixAdsScheduler>& t);

    void onDownload();
    void onClose();

    void Start() override;
};

}  // namespace mower
