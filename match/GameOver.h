// The results screen of a match. The match controller activates it when the match ends; it then
// ranks every mower from a copy of the match leaderboard, awards the player the rank points of
// the place reached, feeds the quests a finished match counts for, reports the match to
// analytics, and offers doubled points for a rewarded video in every third match (counted by
// `counterGame`, which it increments). Leaving (continue, skins, back key) is the match
// controller's; the scene change goes through the ads controller.
//
// Rank points are stored the moment the list is built; bonus points the moment a count-up
// starts; the labels only show them arriving. Waits of the count-up and of the decline button
// are real time.
// Bad data: a place past the place-points table or a rank past the icon table is clamped with a
// log line. A player missing from the leaderboard is placed after every listed mower, so the
// screen still ranks and can be left. A second doubled-points grant changes nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class GameOver : public Component {
    MOWER_COMPONENT(GameOver, Component)
public:
    static inline Ref<GameOver> Instance;

    Ref<GameObject> Gift;            // the end-of-match gift dialog (scene data; may be unset)
    Ref<GameObject> NationGift;      // the national gift dialog (scene data; may be unset)
    Ref<GameObject> goLose;          // shown instead of the list when the player was eliminated
    Ref<GameObject> goBtnX2;         // "Buttons/btnTakeX2"
    Ref<GameObject> goContinue;      // "Buttons/btnContinue"
    Ref<GameObject> goNo;            // the decline button of the doubled-points offer
    Ref<GameObject> goLeaderBoard;   // the list panel: "txtTitle", "txtReason", "List"
    std::vector<Ref<Text>> txtLine;  // the list's rows, first place first
    int gift = 0;                    // bonus points of the last finished count-up
    int playerPlace = 0;             // 0 = first
    int placeCounter = 0;            // rows filled so far
    Ref<Text> addToRank;             // the "score" label of the player's row
    Ref<Text> txtTitle;
    Ref<Text> txtReason;
    Ref<Text> txtScore;                                      // the reward line
    Ref<GameObject> goX2;                                    // the x2 badge on the take button
    Ref<Image> imgRank;                                      // rank icon beside the reward line
    Ref<Image> imgNewSkins;                                  // the new-skins marker on the skins button
    std::vector<std::pair<std::string, float>> Leaderboard;  // working copy, emptied while filling
    Ref<Text> txtNumber;                                     // place on the elimination panel
    Ref<Text> txtKillerName;                                 // the killer's nickname on the elimination panel
    // The killer's nickname keeps its mower's colour inside a rim that sets it off the grey plate.
    static constexpr Color kKillerDarkRim{0.06f, 0.06f, 0.06f, 1.0f};
    static constexpr Color kKillerLightRim{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kKillerRimWidth = 4.0f;

    static void Reflect(TypeBuilder<GameOver>& t);

    // Closes the doubled-points offer and shows the final reward.
    void TakePoints();
    // The doubled-points video was watched: counts up the place points once more.
    void BonusX2();
    // The end-of-match gift opened: counts up 20 points and feeds quest 16.
    void BonusGift();
    // The rank icon of a row: the player's own, or one next to it for a bot.
    std::string RandomEnemyRanks(int playerRank, const std::string& name);
    // Whether the national quest of the device language is already complete.
    bool CheckCompleteNationQuest() const;
    // The place points of `place`, clamped to the table (0 without a rank manager).
    static int PlacePoints(int place);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartAnimation();
    void FillList();
    void CheckQuest();
    void SendAnalytics();
    void RankPlayer(Text* row);
    Coroutine upScore(int bonus);
    Coroutine noX2Timer();

    bool bonusX2Done_ = false;
    bool playerRanked_ = false;
};

}  // namespace mower
