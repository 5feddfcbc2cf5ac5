// The offer-then-picture sequence both loader forms run, over their own record and flags.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/pictures.h"
#include "services/ZentrixClient.h"

namespace mower::zentrix {

// `isLoaded` and `listener` are the form's class-level fields (they outlive every routine).
template <class Record, class ListenerT>
void LoadOffer(Form form, const std::string& key, Component* context, bool& isLoaded,
               ListenerT* const& listener) {
    if (!context) return;
    Ref<Component> host(context);
    auto failed = [&isLoaded, &listener] {
        isLoaded = false;
        if (listener) listener->onFail();
    };
    auto stored = [key, host, failed, &isLoaded, &listener](const OfferAnswer& answer) {
        // A new answer replaces the whole record, the picture of the last one with it.
        Record::Clear();
        Record::name = answer.caption;
        Record::imageURL = answer.image;
        Record::gameURL = answer.url;
        Record::key = key;
        if (!host) return;  // the host went away with its scene: no picture is fetched
        auto arrived = [&isLoaded, &listener](const std::string& sprite) {
            if (!Record::_sprite.empty()) RuntimePictures::Remove(Record::_sprite);
            Record::_sprite = sprite;
            isLoaded = true;
            if (listener) listener->onLoad();
        };
        host->StartCoroutine(RequestPicture(Record::imageURL, arrived, failed));
    };
    context->StartCoroutine(RequestOffer(form, key, stored, failed));
}

}  // namespace mower::zentrix
