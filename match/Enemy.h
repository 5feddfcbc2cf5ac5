// A computer-driven mower. At its first frame it takes a spawn point, a colour, a trail, a skin
// and a free nickname, joins the leaderboard and gets an edge arrow; then it drives from one
// random scoring object to the next, cuts the grass regions it is inside every 0.075 s of real
// time, scores with the difficulty factor and the catch-up push, grows level by level, hunts a
// smaller player for a while, and is removed from play when a bigger mower touches it.
//
// Body: the root (tagged "enemy") carries a non-kinematic Rigidbody and the one trigger circle the
// rest of the match talks to; an untagged child "Bumper" carries a solid circle of the same body,
// so houses and walls push the bot back while nobody else hears the bumper. The bumper's contacts
// reach this component too, so contacts are counted per other collider and only the first start
// of a pair is acted on.
//
// Limits: table lookups past the end give the table's last entry (with a log line). With no live
// object left in the controller's target list a bot stands still until one comes. An eliminated
// bot is parked at the origin with its component and colliders off; eliminating it again does
// nothing. Contacts with other mowers count only while the match runs. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace mower {

class Collider;
class HelpArrow;
class RegionGenerator;

class Enemy : public Component {
    MOWER_COMPONENT(Enemy, Component)
public:
    int scoreLevel = 0;                // level index, 0-based
    std::string enemyName;             // the nickname, drawn at set-up
    Color enemyColor;                  // label, arrow and board colour
    float speed = 5.0f;                // template: world units per second; +0.2 per level-up
    std::vector<Material> enemySkin;   // template: body materials, one drawn per bot
    std::vector<Material> enemyTrail;  // template: trail materials, same index as the skin
    std::vector<int> scoreLevelCount;  // the controller's thresholds per level
    float coeff = 1.0f;                // score multiplier: the difficulty factor
    float score = 0.0f;
    float speedTemp = 0.0f;            // the speed of the current step
    std::vector<float> scaleNum;       // the controller's scale per level
    std::vector<float> scoreAddCount;  // the controller's score per cut / object level
    bool eatPlayerDO = false;          // may hunt the player
    bool standByDO = false;            // pausing at a reached target
    Ref<HelpArrow> goArrow;            // its edge arrow in the HUD
    Ref<GameObject> objToGet;          // the current target: a scoring object or the player
    Ref<GameObject> _trPlayer;         // the player's mower
    Ref<GameObject> _transform;        // the bot's root
    Ref<GameObject> _model;            // the first child: the visible model
    Ref<GameObject> _trTrail;
    Ref<TrailRenderer> _trail;                    // the cut stripe, one of the controller's trails
    Ref<TextMesh> txtMesh;                        // the nickname label above the bot ("nameText")
    float widthTrail = 1.0f;                      // template: starting trail width
    std::vector<Ref<RegionGenerator>> CutRegion;  // the grass regions it is inside
    float inputRadius = 1.0f;                     // cutting radius, world units
    glm::vec3 pos{0.0f};                          // the aim point (y stays 0)
    glm::vec3 newTrail{0.0f};
    glm::vec3 newScale{0.0f};
    bool CanCut = false;         // a camera sees it (kept by CheckInCam)
    bool isUpScore = false;      // the last region cut asked for a score
    bool isUpScoreKill = false;  // eliminated, or touched a bigger player

    // Distance to the player inside which a bigger bot starts its hunt, world units.
    static constexpr float kHuntDistance = 20.0f;
    // Within this distance of its aim point a bot slows down, world units.
    static constexpr float kSlowDistance = 6.0f;

    static void Reflect(TypeBuilder<Enemy>& t);

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void scoreAdd(int objLevel);
    void LevelUp();
    void DeadEnemy();
    GameObject* GetTransform() const { return _transform.Get(); }

    void CashAll();
    std::string CreateName();
    void MakeName();
    void MakeArrow();
    // Picks a random live object of the controller's target list and names it "target"; none
    // when the list holds no live object.
    GameObject* FindClosestEnemy();

    // The difficulty factor for a profile: 1.5 in hard mode, else 0.7 for the first seven matches
    // and 1 from then on.
    static float Difficulty(float coeffABtest, int counterGame);

private:
    Coroutine CheckCut();
    Coroutine waitSpeed();
    Coroutine waitStopEatPlayer();

    void Steer(GameObject* target);
    void Hunt();
    void TouchObject(GameObject* obj);
    void TouchEnemy(Enemy* other);
    void TouchPlayer();
    // Nicknames in use: the board's, and the player's and live bots' when there is no board.
    std::vector<std::string> TakenNames() const;
    void FollowTrail();

    bool dead_ = false;  // DeadEnemy ran: a second call changes nothing
    // Contacts in progress, per other collider: the trigger and the bumper both hear a pair.
    std::vector<std::pair<Ref<Collider>, int>> touching_;
    std::vector<Component*> scratch_;  // kept storage for one-off lists (the colliders at elimination)
};

}  // namespace mower
