// Makes the scoring object between the camera and the mower see-through, and gives it its look
// back once the ray meets something else. It casts along its object's forward direction each
// fixed step (on the ground plane, as every ray cast of the match).
//
// Limits: a ray that hits nothing changes nothing, so the last object stays see-through. The
// look is swapped on the object's own renderer, or the first one below it, from the materials
// "touming" (see-through) and "toumingOff" (restored): their settings are taken whole except
// the object's texture and tint, which it keeps. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class cameraRay : public Component {
    MOWER_COMPONENT(cameraRay, Component)
public:
    Ref<GameObject> hitObj;  // the scoring object made see-through, or none

    static void Reflect(TypeBuilder<cameraRay>& t);

    void FixedUpdate() override;

    // Copies the named material's settings onto the object's renderer material, keeping the
    // object's texture and tint. False when the object has no renderer or the material is missing.
    static bool ApplyLook(GameObject* obj, const char* materialName);

private:
    void Restore();
};

}  // namespace mower
