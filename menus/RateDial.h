// The rating dialog: five stars. Pressing a star colours it and the ones before it; releasing
// on 1-3 hides the stars and opens the feedback field (600 x 200) with the send button enabled,
// on 4-5 goes to the store's page of this app (build setting "store.appPageUrl" followed by the
// package identifier) and removes the dialog at once. Closing any other way stores "showRating"
// = 1. The feedback typed into the field is not sent or stored.
#pragma once

#include <vector>

#include "frontend/Window.h"
#include "platform/ui.h"

namespace mower {

class RateDial : public Window {
    MOWER_COMPONENT(RateDial, Window)
public:
    int ChoosenStar = 0;
    Ref<GameObject> goStars;
    Ref<RectTransform> trInputField;
    Ref<Button> btnSend;
    std::vector<Ref<Image>> Star;
    std::vector<Color> StarFase;  // unchosen, chosen

    static void Reflect(TypeBuilder<RateDial>& t);

    void Open() override;
    void Close() override;
    void onTouchDownStar(int star);
    void onTouchUpStar();
    void onClickSend(bool send);
    // The store address for this app ("" with a log line when the build has none).
    static std::string StoreURL();

    void Start() override;

private:
    static void Click();
};

}  // namespace mower
