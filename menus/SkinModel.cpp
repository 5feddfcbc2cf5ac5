// Preview mowers: skin, idle shake and the shop's turn.
#include "menus/SkinModel.h"

#include <string>

#include "menus/SkinsMain.h"
#include "platform/log.h"
#include "platform/transform.h"
#include "platform/tween.h"
#include "progression/Var.h"

namespace mower {

// Dresses a preview mower, shakes its body and, in the shop, holds it at the shop's angle. Without
// a SkinsMain, Awake applies the stored skin; with one, OnEnable applies the shop's showSkin
// whenever an awake preview is enabled. OnDisable ends the shake, and baseY_ carries the body's
// rest height over to the next start.
MOWER_REGISTER(SkinModel)

void SkinModel::Reflect(TypeBuilder<SkinModel>& t) {
    t.Field("RendererDetail", &SkinModel::RendererDetail)
        .Field("skin", &SkinModel::skin)
        .Field("_transform", &SkinModel::_transform)
        .Field("_model", &SkinModel::_model);
}

void SkinModel::ApplySkin(int numb) {
    if (skin.empty()) return;
    if (numb < 0 || numb >= static_cast<int>(skin.size())) {
        Log::Error("SkinModel: no skin " + std::to_string(numb) + " on " + gameObject()->name() +
                   "; using skin 0");
        numb = 0;
    }
    for (const Ref<MeshRenderer>& part : RendererDetail)
        if (MeshRenderer* r = part.Get()) r->SetMaterial(skin[numb]);
}

void SkinModel::Awake() {
    if (SkinsMain* shop = SkinsMain::Instance.Get()) {
        // The flag lets only the first preview to wake take the stored skin; later ones leave
        // showSkin as it is by then.
        if (shop->firstChange) {
            shop->firstChange = false;
            // A stored skin past this model's table is previewed as the first one, as the shop does.
            const int stored = Var::actSkin;
            shop->showSkin = stored >= 0 && stored < static_cast<int>(skin.size()) ? stored : 0;
        }
    } else {
        ApplySkin(Var::actSkin);
    }
    _transform = gameObject();
    _model = gameObject()->childCount() > 0 ? gameObject()->child(0) : nullptr;
    if (GameObject* body = _model.Get()) baseY_ = body->transform().localPosition().y;
    awake_ = true;
    StartShake();
}

void SkinModel::StartShake() {
    GameObject* body = _model.Get();
    if (!body) return;
    // Ends a shake that is still running, then restores the height, which OnDisable sets to 0.
    // With a rest height of 0.3 the body moves between 0.3 and 0.32; without the reset it would
    // swing up from 0.
    Tweens::Kill(body);
    {
        glm::vec3 p = body->transform().localPosition();
        p.y = baseY_;
        body->transform().SetLocalPosition(p);
    }
    Tween::LocalMoveY(body, baseY_ + 0.02f, 0.01f).SetLoops(-1, LoopMode::Yoyo);
}

void SkinModel::OnEnable() {
    if (!awake_) return;  // Awake runs first and starts the shake itself
    if (SkinsMain* shop = SkinsMain::Instance.Get()) ApplySkin(shop->showSkin);
    StartShake();
}

void SkinModel::OnDisable() {
    GameObject* body = _model.Get();
    if (!body) return;
    Tweens::Kill(body);
    body->transform().SetLocalPosition({0.0f, 0.0f, body->transform().localPosition().z});
}

void SkinModel::Update() {
    // Sets an absolute angle, so a newly shown model faces the same way as the one before. Without
    // a shop the rotation is left to CommonMain::Update.
    if (SkinsMain* shop = SkinsMain::Instance.Get())
        gameObject()->transform().SetEulerAngles(glm::vec3(0.0f, static_cast<float>(shop->angle), 0.0f));
}

}  // namespace mower
