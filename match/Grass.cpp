// Cut-list keeping. The region is looked up again if a contact comes before the first frame, so
// a mower that starts inside a region has it in its list from the first contact step.
#include "match/Grass.h"

#include "match/Enemy.h"

#include <algorithm>

#include "field/RegionGenerator.h"
#include "match/PlayerControl.h"
#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(Grass)

namespace {

void AddOnce(std::vector<Ref<RegionGenerator>>& list, RegionGenerator* region) {
    if (std::find(list.begin(), list.end(), Ref<RegionGenerator>(region)) == list.end())
        list.push_back(region);
}

void RemoveAll(std::vector<Ref<RegionGenerator>>& list, RegionGenerator* region) {
    std::erase(list, Ref<RegionGenerator>(region));
}

}  // namespace

void Grass::Reflect(TypeBuilder<Grass>& t) {
    t.Field(MOWER_MEMBER(grassZone));
}

void Grass::Start() {
    grassZone = GetComponent<RegionGenerator>();
}

RegionGenerator* Grass::Zone() {
    if (!grassZone) grassZone = GetComponent<RegionGenerator>();
    return grassZone.Get();
}

void Grass::OnTriggerEnter(Collider* other) {
    if (type != TypeObj::Grass || !other) return;
    RegionGenerator* zone = Zone();
    if (!zone) return;
    if (other->CompareTag("Player")) {
        if (PlayerControl* player = MowerOf<PlayerControl>(other)) AddOnce(player->CutRegion, zone);
    } else if (other->CompareTag("enemy")) {
        if (Enemy* bot = MowerOf<Enemy>(other)) AddOnce(bot->CutRegion, zone);
    } else if (other->CompareTag("OnOffMesh")) {
        // Readies the region (first map and mesh) as soon as the player's view reaches it.
        if (PlayerControl* player = PlayerControl::Instance.Get())
            zone->Cut(player->transform().position(), kActivationRadius, true);
    }
}

void Grass::OnTriggerExit(Collider* other) {
    if (type != TypeObj::Grass || !other) return;
    RegionGenerator* zone = grassZone.Get();
    if (!zone) return;
    if (other->CompareTag("Player")) {
        if (PlayerControl* player = MowerOf<PlayerControl>(other)) RemoveAll(player->CutRegion, zone);
    } else if (other->CompareTag("enemy")) {
        if (Enemy* bot = MowerOf<Enemy>(other)) RemoveAll(bot->CutRegion, zone);
    }
}

}  // namespace mower
