// Shows a field object only while it is inside the player's region-activation capsule (the
// camera child tagged "OnOffMesh", which grows with the player's level), so renderers of
// far-away objects stay off.
//
// Limits: the object needs a collider of its own for the capsule's contacts; only its own
// renderer and the first child's are switched. It starts hidden even inside the capsule, until a
// contact start arrives. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace mower {

class IsVisible : public Component {
    MOWER_COMPONENT(IsVisible, Component)
public:
    Ref<Renderer> m_Renderer;       // its own renderer
    Ref<Renderer> m_RendererChild;  // the first child's renderer, if it has children

    static void Reflect(TypeBuilder<IsVisible>& t);

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    void Show(bool on);
};

}  // namespace mower
