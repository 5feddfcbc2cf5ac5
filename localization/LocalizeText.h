// Puts the text of its key, in the active language, on the UI label (and the 3-D text, if any)
// of its object, each time the object is enabled and whenever the language manager refreshes.
// An empty key leaves the label as the scene designed it.
// Limits: a key missing from the dictionary shows "" (and logs), as every lookup does.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class LocalizeText : public Component {
    MOWER_COMPONENT(LocalizeText, Component)
public:
    std::string key;         // the text key to show
    bool upperCase = false;  // show the text in upper case

    static void Reflect(TypeBuilder<LocalizeText>& t);

    void UpdateText();
    void OnEnable() override { UpdateText(); }
};

}  // namespace mower
