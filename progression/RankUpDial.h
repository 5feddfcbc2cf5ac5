// The rank-up dialog: shows the icon of the rank just reached, pulses it and the accept button,
// turns the light ray behind it, and on close (accept button or back key) shrinks both before
// the panel slides away. Once a closed dialog is gone the quest check runs, so quest dialogs
// that are waiting follow the rank-up.
// Limits: a dialog torn down with its scene (not closed) chains nothing. Main thread only.
#pragma once

#include "frontend/Window.h"

namespace mower {

class RankUpDial : public Window {
    MOWER_COMPONENT(RankUpDial, Window)
public:
    Ref<GameObject> trAccept;  // the accept button
    Ref<GameObject> trRank;    // the rank picture
    Ref<GameObject> trLight;   // the light ray behind it
    Ref<Image> imgRank;        // the picture's image
    float angle = 0.5f;        // degrees the light turns per frame

    static void Reflect(TypeBuilder<RankUpDial>& t);

    void Open() override;
    void Close() override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace mower
