// The skin shop. 24 tiles, one per quest: tile n stands for one mower model and skin and opens
// when quest n completes (tile 0 is always open). Tapping a tile previews it on the turning
// stand and shows the select button (open tile) or the quest bar with its progress (locked
// tile), plus a video button for the tiles whose quest a rewarded video completes. Selecting
// stores the model and skin in the profile; the next match uses them.
//
// The tile buttons are bound in the scene to ChangeModel, ChangeSkin and showQuest with the
// model, skin and quest number of the tile. The preview models are the menu controller's
// varPlayer (one per model, each with a SkinModel), the engine sound its CarSound.
//
// Bad data: a stored model or skin outside the preview tables is previewed as tile 0's with a
// log line (the profile is left as it is until the player selects); a tile number outside
// 0..23 is a log line and nothing happens. Main thread only.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class SkinsMain : public Component {
    MOWER_COMPONENT(SkinsMain, Component)
public:
    static constexpr int kTiles = 24;
    // The tiles whose quest a rewarded video in the shop completes.
    static bool VideoTile(int numb);

    static inline Ref<SkinsMain> Instance;

    Ref<GameObject> Select;            // the select button, shown for an open tile
    Ref<GameObject> Task;              // the quest bar, shown for a locked tile
    Ref<GameObject> ADV;               // the rewarded-video button
    std::vector<Ref<Image>> BlockCar;  // the tiles by quest number; locked ones keep their tint
    std::vector<Ref<Image>> Lock;      // the lock icons by quest number
    bool firstChange = true;           // cleared by the first preview model created here
    int showModel = 0;                 // model in the preview
    int showQuestNumb = 0;             // tile selected last
    int showSkin = 0;                  // skin in the preview
    int angle = 125;                   // yaw of the preview, degrees; one less every frame
    Ref<RectTransform> Mark;           // the frame behind the tile selected last

    static void Reflect(TypeBuilder<SkinsMain>& t);

    void ChangeModel(int numb);
    void ChangeSkin(int numb);
    void showQuest(int numb);
    void AcceptChange();
    void WatchADS();
    Coroutine WatchIsOver();
    void OpenAll();
    void OpenCar(int numb);
    void BackScreen();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool ValidTile(int numb, const char* caller) const;
    bool DialogOpen() const;
    void ShowPreview(int model);
    // Each tile's picture drawn from its preview model and skin (tiles run model by model, each
    // model's skins in order), made once per run and cached.
    void PaintTiles();
    void MarkTile(int numb);
    bool leaving_ = false;
};

}  // namespace mower
