// Offer panels: picture, caption, download label.
#include "services/ZentrixPanel.h"

#include "platform/app.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower::zentrix {

// Writes an offer's picture and caption into a panel's children, found by path. Each part is
// looked up on its own, so a missing one does not stop the rest. An empty sprite or caption still
// overwrites what the panel showed.
void FillPanel(GameObject* panel, const std::string& sprite, const std::string& caption) {
    if (!panel) return;
    if (GameObject* image = panel->Find("Panel/BodyPanel/Image"))
        if (Image* i = image->GetComponent<Image>()) i->sprite = sprite;
    if (GameObject* header = panel->Find("Panel/BodyPanel/Header/headerText"))
        if (Text* t = header->GetComponent<Text>()) t->text = caption;
    if (Application::systemLanguage() == "Russian")
        if (GameObject* label = panel->Find("Panel/BodyPanel/GoBtn/Text"))
            if (Text* t = label->GetComponent<Text>()) t->text = "Скачать";
}

}  // namespace mower::zentrix
