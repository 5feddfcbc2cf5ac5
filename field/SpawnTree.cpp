// Field dressing. The night material goes on the copy's own renderer only, as the tree
// templates keep their leaves' look on the root's mesh.
#include "field/SpawnTree.h"

#include "field/match_link.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "progression/Var.h"

namespace mower {

MOWER_REGISTER(SpawnTree)

void SpawnTree::Reflect(TypeBuilder<SpawnTree>& t) {
    t.Field(MOWER_MEMBER(beTree)).Field(MOWER_MEMBER(_isNotSpawnTree));
}

void SpawnTree::Start() {
    // A flagged point takes neither draw; calling BuildTree directly bypasses the flag.
    if (!_isNotSpawnTree) BuildTree();
}

void SpawnTree::BuildTree() {
    const PrefabManager* prefabs = Var::MainPrefabs.get();
    const int count = prefabs ? static_cast<int>(prefabs->Tree.size()) : 0;
    beTree = Random::Range(0, 99);
    // Drawn before the chance test, so a point consumes two draws either way: beTree 7 takes both,
    // then returns.
    const int a = Random::Range(0, count - 1);
    if (beTree >= kTreeChance) return;

    // A null catalogue gives count 0, which no index passes, so prefabs is not dereferenced then;
    // an empty slot also ends here.
    if (a < 0 || a >= count || !prefabs->Tree[static_cast<std::size_t>(a)]) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Info("SpawnTree: no tree template to grow (Var.MainPrefabs Tree list empty or not loaded)");
        }
        return;
    }
    GameObject* tree = Instantiate(prefabs->Tree[static_cast<std::size_t>(a)], gameObject());
    if (!tree) return;
    // A null material, or a copy on which no MeshRenderer is found, leaves the look as
    // instantiated.
    if (const Material* night = MatchLink::TreeMaterial()) {
        if (MeshRenderer* renderer = tree->GetComponent<MeshRenderer>()) renderer->SetMaterial(*night);
    }
}

}  // namespace mower
