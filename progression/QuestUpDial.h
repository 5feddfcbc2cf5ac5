// The quest-completed dialog of quest `QuestManager.OpenMover`: the quest's skin picture, its
// task text, a light ray turning behind the picture. Accept reports the opening, shrinks the
// picture and the button, then slides away; the back key slides away at once without the
// reports. Once a closed dialog is gone it runs the next quest check, so completed quests are
// shown one after another; when none is left and the skin shop is live, the shop refreshes.
// Limits: a dialog torn down with its scene (not closed) chains nothing. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "frontend/Window.h"

namespace mower {

class QuestUpDial : public Window {
    MOWER_COMPONENT(QuestUpDial, Window)
public:
    Ref<GameObject> trAccept;       // the accept button
    Ref<GameObject> trRank;         // the reward picture
    Ref<GameObject> trLight;        // the light ray behind it
    Ref<Image> imgRank;             // the picture's image
    Ref<Text> txtComplete;          // the task text
    float angle = 0.5f;             // degrees the light turns per frame
    std::vector<std::string> Skin;  // data: one picture per quest number
    int shownQuest = -1;            // the quest this dialog announces (OpenMover when it opened)

    static void Reflect(TypeBuilder<QuestUpDial>& t);

    void Open() override;
    // The accept button.
    void Accept();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace mower
