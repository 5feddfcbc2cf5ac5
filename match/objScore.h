// A scoring object of the field: grass patches, trees, bushes, fences, village props, buildings
// and parked cars. It reacts to trigger contact with a mower big enough for it (level at least
// `objLevel`): the mower scores `scoreAddCount[objLevel]`, fences and bushes crunch (track 1),
// trees crack (track 4), and the object goes: a grass patch at once, anything else after turning
// to the mower's heading for 0.5 s. Buildings give way to bots only; `NULL` never reacts.
//
// Limits: contacts are ignored while the match is not running. Nothing guards a second contact
// during the 0.5 s turn: a second mower touching it then scores it again. A removed object also
// drops the "obj" tag, so bots that chose it as their target let it go. Houses and cars have
// their own contact rules (House, Car). Main thread only.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace mower {

class PlayerControl;
class Enemy;

class objScore : public Component {
    MOWER_COMPONENT(objScore, Component)
public:
    // `Null` is spelled "NULL" in data; it never reacts.
    enum class TypeObj : int {
        Grass = 0,
        Tree = 1,
        Village = 2,
        Build = 3,
        Fence = 4,
        Bush = 5,
        Null = 6,
        Car = 7
    };
    static const std::vector<std::string>& TypeObjNames();

    int objLevel = 0;  // smallest mower level that scores it; index into scoreAddCount
    // The object's kind. In data the component names its class with "class", as "type" is this.
    TypeObj type = TypeObj::Grass;
    Ref<GameObject> _transform;  // its own object

    // Length of the turn before a scored object is switched off, seconds of game time.
    static constexpr float kRemoveSeconds = 0.5f;
    // Effect sounds of the match controller.
    static constexpr int kTrackFence = 1;  // fences and bushes
    static constexpr int kTrackHouse = 3;  // houses and cars
    static constexpr int kTrackTree = 4;

    static void Reflect(TypeBuilder<objScore>& t);

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;

    // Switches the object off for the rest of the match; it is no longer anyone's target.
    void TakeOff();

    // The mower component behind a contact: on the collider's object, its body's, or a parent.
    template <class T>
    static T* MowerOf(Collider* other);

protected:
    static void PlaySound(int track);
    // Quest 11: a house or car flattened by the player.
    static void CountFlattened();
    // What houses and cars share: a player of a high enough level flattens the object once
    // (sound, quest step, score, the solid core off, no longer a bot target). Returns the player
    // when it happened, nullptr when the contact changes nothing.
    PlayerControl* FlattenedBy(Collider* other, BoxCollider* core);

private:
    void ScoreWithPlayer(PlayerControl* player);
    void ScoreWithBot(Enemy* bot);
    // The removal: at once for a grass patch, else a turn to `heading` (world Euler degrees).
    void Remove(const glm::vec3& heading);
};

template <class T>
T* objScore::MowerOf(Collider* other) {
    if (!other) return nullptr;
    for (GameObject* go = other->gameObject(); go; go = go->parent())
        if (T* found = go->GetComponent<T>()) return found;
    if (Rigidbody* body = other->attachedRigidbody())
        if (T* found = body->GetComponent<T>()) return found;
    return nullptr;
}

}  // namespace mower
