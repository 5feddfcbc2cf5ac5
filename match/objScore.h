// A scoring object of the field: grass patches, trees, bushes, fences, village props, buildings
// and parked cars. It reacts to trigger contact with a mower big enough for it (level at least
// `objLevel`): the mower scores `scoreAddCount[objLevel]` and the object goes away.
//
// Limits: only the grass kind reacts for now (the patch is scored and switched off at once);
// trees, village props, buildings, fences, bushes and cars keep still until their removal
// animations and sounds are built. Contacts are ignored while the match is not running.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace mower {

class PlayerControl;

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

    static void Reflect(TypeBuilder<objScore>& t);

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;

    // The mower component behind a contact: on the collider's object, its body's, or a parent.
    template <class T>
    static T* MowerOf(Collider* other);

protected:
    static bool MatchStopped();

private:
    void ScoreWithPlayer(PlayerControl* player);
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
