// The see-through effect in front of the camera.
#include "match/cameraRay.h"

#include <string>

#include "platform/gameobject.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace mower {

MOWER_REGISTER(cameraRay)

void cameraRay::Reflect(TypeBuilder<cameraRay>& t) {
    t.Field(MOWER_MEMBER(hitObj));
}

bool cameraRay::ApplyLook(GameObject* obj, const char* materialName) {
    if (!obj) return false;
    MeshRenderer* renderer = obj->GetComponent<MeshRenderer>();
    if (!renderer) renderer = obj->GetComponentInChildren<MeshRenderer>(true);
    if (!renderer) return false;
    const Material look = Material::Load(materialName);
    if (!look) return false;
    Material& m = renderer->material();
    const std::string texture = m.mainTexture;
    const std::string name = m.name;
    // Our pictures carry their colour in the tint (the night trees' dark leaves): keep it with
    // the texture and take only the transparency from the look.
    const Color tint = m.color;
    m = look;
    if (!name.empty()) m.name = name;
    m.mainTexture = texture;
    m.color = {tint.r, tint.g, tint.b, look.color.a};
    return true;
}

void cameraRay::Restore() {
    if (GameObject* last = hitObj.Get()) ApplyLook(last, "toumingOff");
}

void cameraRay::FixedUpdate() {
    RaycastHit hit;
    if (!Physics::Raycast(transform().position(), transform().forward(), hit)) return;
    GameObject* obj = hit.gameObject();
    if (!obj) return;
    if (obj->CompareTag("obj")) {
        if (hitObj.Get() == obj) return;
        Restore();
        hitObj = obj;
        ApplyLook(obj, "touming");
    } else {
        Restore();
        hitObj.Reset();
    }
}

}  // namespace mower
