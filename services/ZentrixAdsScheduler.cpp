// The full-screen offer panel.
#include "services/ZentrixAdsScheduler.h"

#include "platform/app.h"
#include "platform/gameobject.h"
#include "services/ZentrixAds.h"
#include "services/ZentrixClient.h"
#include "services/ZentrixPanel.h"
#include "services/ZentrixRoutineHost.h"

namespace mower {

MOWER_REGISTER(ZentrixAdsScheduler)

void ZentrixAdsScheduler::Reflect(TypeBuilder<ZentrixAdsScheduler>& t) {
    t.Method("onDownload", &ZentrixAdsScheduler::onDownload);
    t.Method("onClose", &ZentrixAdsScheduler::onClose);
}

void ZentrixAdsScheduler::Start() {
    zentrix::FillPanel(gameObject(), ZentrixAd::sprite(), ZentrixAd::Name());
}

void ZentrixAdsScheduler::onDownload() {
    if (ZentrixAds::Listener) ZentrixAds::Listener->onClose();
    // The panel goes away at once; the report runs on the long-lived host when there is one.
    Component* host =
        ZentrixRoutineHost::instance ? static_cast<Component*>(ZentrixRoutineHost::instance.Get()) : this;
    host->StartCoroutine(zentrix::ReportClick(zentrix::Form::FullScreen, ZentrixAd::Key()));
    Application::OpenURL(ZentrixAd::GameURL());
    Destroy(gameObject());
}

void ZentrixAdsScheduler::onClose() {
    Destroy(gameObject());
    if (ZentrixAds::Listener) ZentrixAds::Listener->onClose();
}

}  // namespace mower
