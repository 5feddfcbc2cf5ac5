// The pickup: its arrow, its spin, the effect for the player and the fly-away.
#include "match/Boost.h"

#include "match/GameMain.h"
#include "match/HelpArrow.h"
#include "match/PlayerControl.h"
#include "match/objScore.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace mower {

// Start gives the pickup its HUD arrow, FixedUpdate spins it, and OnTriggerEnter applies the
// effect and starts the fly-away that ends in its destruction. The arrow is either made hidden by
// PrepareArrow and taken over in Start, or made in Start through MakeArrow; both ways end in
// PointArrow, which sets target, icon and pulse. PrepareArrow has to run before Start, or its
// hidden arrow is never shown.
MOWER_REGISTER(Boost)

const std::vector<std::string>& Boost::TypeBoostNames() {
    static const std::vector<std::string> names{"SPEED", "EXP"};
    return names;
}

void Boost::Reflect(TypeBuilder<Boost>& t) {
    t.Field(MOWER_MEMBER(boostType), TypeBoostNames())
        .Field(MOWER_MEMBER(imgBoost))
        .Field(MOWER_MEMBER(goArrow))
        .Field(MOWER_MEMBER(direction))
        .Field(MOWER_MEMBER(accessOn))
        .Field(MOWER_MEMBER(isRotate))
        .Field(MOWER_MEMBER(speed))
        .Field(MOWER_MEMBER(_transform))
        .Field(MOWER_MEMBER(arrow));
}

GameObject* Boost::MakeArrowObject(const TemplateRef& tmpl) {
    GameMain* main = GameMain::Instance.Get();
    if (!main) return nullptr;  // shown outside a match: nobody to point the way for
    GameObject* hud = main->GameUI.Get();
    GameObject* arrows = hud ? hud->Find("Arrows") : nullptr;
    if (!arrows) {
        Log::Error("pickup: no HUD \"Arrows\" group for the help arrow");
        return nullptr;
    }
    return tmpl ? Instantiate(tmpl, arrows) : nullptr;
}

HelpArrow* Boost::MakeArrow(const TemplateRef& tmpl, GameObject* target, const std::string& icon) {
    // Checked here as well, because PointArrow would log a template error for the null that
    // MakeArrowObject returns outside a match.
    if (!GameMain::Instance.Get()) return nullptr;
    return PointArrow(MakeArrowObject(tmpl), tmpl, target, icon);
}

void Boost::PrepareArrow() {
    if (readyArrow_.Get() || !GameMain::Instance.Get()) return;
    GameObject* go = MakeArrowObject(goArrow);
    if (!go) return;
    go->SetActive(false);
    readyArrow_ = go;
}

HelpArrow* Boost::PointArrow(GameObject* go, const TemplateRef& tmpl, GameObject* target,
                             const std::string& icon) {
    HelpArrow* help = go ? go->GetComponent<HelpArrow>() : nullptr;
    if (!help) {
        Log::Error("pickup: the arrow template \"" + tmpl.name + "\" gives no help arrow");
        return nullptr;
    }
    help->target = target;
    if (Image* badge = help->imgSkull.Get()) badge->sprite = icon;
    if (Image* image = help->imgArrow.Get())
        Tween::ToColor(image, Color{0, 0, 0, image->color.a}, 1.0f).SetLoops(-1, LoopMode::Yoyo);
    return help;
}

void Boost::FlyAway(Component* owner, Sequence& sequence, std::function<void()> done) {
    // Ends a fly-away still running, so that two sequences never move the same object; the
    // caller's handle then holds the new one.
    sequence.Kill();
    GameObject* go = owner->gameObject();
    sequence = Tween::Sequence();
    // Join runs the shrink alongside the rise, so the whole takes 1 s, not 2.
    sequence.Append(Tween::MoveY(go, kFlyHeight, kFlySeconds).SetEase(Ease::Flash))
        .Join(Tween::Scale(go, 0.0f, kFlySeconds).SetEase(Ease::Flash))
        .SetOwner(owner)
        .OnComplete(std::move(done));
}

void Boost::Start() {
    _transform = gameObject();
    view_ = GetComponent<Renderer>();
    if (!view_) view_ = gameObject()->GetComponentInChildren<Renderer>();
    if (GameObject* ready = readyArrow_.Get(); ready && !ready->PendingDestroy()) {
        readyArrow_ = nullptr;
        ready->SetActive(true);
        arrow = PointArrow(ready, goArrow, gameObject(), imgBoost);
    } else {
        arrow = MakeArrow(goArrow, gameObject(), imgBoost);
    }
}

void Boost::FixedUpdate() {
    // The model may be a child, whose visibility callbacks never reach this component.
    if (Renderer* r = view_.Get()) isRotate = r->isVisible();
    if (isRotate) transform().Rotate(direction * static_cast<float>(speed));
}

void Boost::OnTriggerEnter(Collider* other) {
    if (!other) return;
    const bool byPlayer = other->CompareTag("Player");
    if (!byPlayer && !other->CompareTag("enemy")) return;
    if (!GameMain::MatchRunning()) return;
    if (byPlayer) {
        if (!accessOn) return;
        // Spent even when no PlayerControl is found for the collider; the fly-away follows either
        // way.
        accessOn = false;
        if (PlayerControl* player = objScore::MowerOf<PlayerControl>(other)) {
            if (boostType == TypeBoost::EXP)
                player->AddBonusExp();
            else
                player->AddSpeedBoost();
        }
    }
    // FixedUpdate multiplies direction by this, so the default axis goes from 1 to 50 degrees per
    // fixed step.
    speed = kFlySpeed;
    // Holds a Ref instead of the bare pointer, so the callback does nothing if the pickup is
    // already gone.
    FlyAway(this, mySequence, [self = Ref<Boost>(this)] {
        if (Boost* b = self.Get()) Destroy(b->gameObject());
    });
}

}  // namespace mower
