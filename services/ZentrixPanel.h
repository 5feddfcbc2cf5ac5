// Filling an offer panel from its record, shared by both forms: the picture into
// "Panel/BodyPanel/Image", the caption into "Panel/BodyPanel/Header/headerText", and on a device
// set to Russian the download label "Panel/BodyPanel/GoBtn/Text" becomes "Скачать" (other
// languages keep the template's label). Missing parts of a panel are skipped.
#pragma once

#include <string>

namespace mower {

class GameObject;

namespace zentrix {

void FillPanel(GameObject* panel, const std::string& sprite, const std::string& caption);

}  // namespace zentrix
}  // namespace mower
