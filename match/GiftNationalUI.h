// The national gift: offered once per installation by the results screen. A watched rewarded
// video (reason NATION_GIFT) completes the national quest of the device's language (15 Polish,
// 18 Russian, 17 any other), whose skin opens at the next menu visit. Showing it uses the offer
// up ("ShowNationalGift"), declined or not. The decline link shows after 3 s; it and the back key
// close the dialog.
#pragma once

#include <string>
#include <vector>

#include "frontend/Window.h"
#include "platform/coroutine.h"

namespace mower {

class GiftNationalUI : public Window {
    MOWER_COMPONENT(GiftNationalUI, Window)
public:
    Ref<GameObject> trReward;       // the reward picture (scene data)
    Ref<RectTransform> trLight;     // the light ray behind it (scene data)
    Ref<Text> txtNo;                // the decline link (scene data)
    std::vector<std::string> Skin;  // mower pictures: 1 Polish, 2 other languages, 3 Russian
    Ref<Image> MoverImg;            // shows the mower of this device's national quest
    int quest_region = 17;          // the national quest of this device
    float angle = 0.5f;             // degrees the light turns per frame

    static constexpr const char* kShownKey = "ShowNationalGift";

    static void Reflect(TypeBuilder<GiftNationalUI>& t);

    void ShowGift(bool isShow);
    // true: the take button asks for a video; false: the video was watched, grant the quest.
    void OnClickTakeGift(bool isStart);
    void OnClickTakeGiftFromData() { OnClickTakeGift(true); }
    void Close() override;

    // The national quest of a device language (the engine's language names).
    static int QuestFor(const std::string& language);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Coroutine ShowDecline();
};

}  // namespace mower
