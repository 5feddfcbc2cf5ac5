// Field objects drawn only inside the activation capsule.
#include "match/IsVisible.h"

#include "platform/gameobject.h"
#include "platform/physics.h"

namespace mower {

MOWER_REGISTER(IsVisible)

void IsVisible::Reflect(TypeBuilder<IsVisible>& t) {
    t.Field(MOWER_MEMBER(m_Renderer)).Field(MOWER_MEMBER(m_RendererChild));
}

// The references are looked up before hiding, since Show skips null ones. A child renderer set
// beforehand survives only if the object has no children.
void IsVisible::Awake() {
    m_Renderer = GetComponent<Renderer>();
    if (GameObject* first = gameObject()->child(0)) m_RendererChild = first->GetComponent<Renderer>();
    Show(false);
}

void IsVisible::Show(bool on) {
    // Only the renderers are switched; the object stays active, so its collider can still report
    // the capsule's next contact.
    if (Renderer* r = m_Renderer.Get()) r->SetEnabled(on);
    if (Renderer* r = m_RendererChild.Get()) r->SetEnabled(on);
}

void IsVisible::OnTriggerEnter(Collider* other) {
    // Contacts with other colliders, such as mowers, leave the visibility as it is.
    if (other && other->CompareTag("OnOffMesh")) Show(true);
}

void IsVisible::OnTriggerExit(Collider* other) {
    if (other && other->CompareTag("OnOffMesh")) Show(false);
}

}  // namespace mower
