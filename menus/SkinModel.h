// Sits on every preview mower of the menu scenes. It dresses the body in the chosen skin, keeps
// the body shaking on its stand as an idling engine would, and in the skin shop turns the mower
// to the shop's angle and wears the skin being previewed there.
//
// Bad data: a skin number outside `skin` is a log line and the first skin stands in; a model
// with no child has no body to shake. Main thread only.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace mower {

class SkinModel : public Component {
    MOWER_COMPONENT(SkinModel, Component)
public:
    std::vector<Ref<MeshRenderer>> RendererDetail;  // the parts that take the skin's material
    std::vector<Material> skin;                     // the skins of this model, by skin number
    Ref<GameObject> _transform;                     // the model object itself
    Ref<GameObject> _model;                         // its first child, the body that shakes

    static void Reflect(TypeBuilder<SkinModel>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Dresses every part of RendererDetail in skin `numb` (the first skin when out of range).
    void ApplySkin(int numb);

private:
    void StartShake();
    float baseY_ = 0.0f;
    bool awake_ = false;
};

}  // namespace mower
