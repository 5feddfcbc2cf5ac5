// The message bar that slides in with one short text.
#include "frontend/Snackbox.h"

#include <algorithm>

#include "localization/Localizator.h"
#include "platform/app.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace mower {

MOWER_REGISTER(Snackbox)

namespace {
// The store tells the player once per run that progress cannot be saved; a bar that does not
// exist yet (a failure during the very first start) shows it at its Start.
bool g_saveNoticePending = false;

void ShowSaveNotice() {
    Snackbox* bar = Snackbox::Instance.Get();
    g_saveNoticePending = bar == nullptr;
    if (bar) bar->ShowMessage(Localizator::GetTextValue("save_failed"));
}

[[maybe_unused]] const bool gSaveNotice =
    Application::RegisterBootStep(25, "save notice", [] { Prefs::SetCannotSaveHandler(ShowSaveNotice); });
}  // namespace

void Snackbox::Reflect(TypeBuilder<Snackbox>& t) {
    t.Field("timeMove", &Snackbox::timeMove)
        .Field("timeOut", &Snackbox::timeOut)
        .Field("isShowing", &Snackbox::isShowing)
        .Field("startPos", &Snackbox::startPos)
        .Field("endPos", &Snackbox::endPos)
        .Field("_textMessage", &Snackbox::_textMessage)
        .Method("onClickMessage", &Snackbox::onClickMessage);
}

void Snackbox::Awake() {
    RegisterInstance(this);
}

void Snackbox::Start() {
    if (started_) return;
    started_ = true;
    if (GameObject* text = gameObject()->Find("Text")) _textMessage = text->GetComponent<Text>();
    if (!_textMessage) Log::Error("Snackbox: no child \"Text\" with a text label");
    startPos = transform().localPosition();
    endPos = startPos - glm::vec3(0, 100, 0);
    if (g_saveNoticePending) ShowSaveNotice();
}

void Snackbox::ShowMessage(const std::string& text, bool, bool) {
    // A message asked for before the first frame still finds its resting place.
    Start();
    if (isShowing) return;
    isShowing = true;
    if (_textMessage) _textMessage->text = text;
    StartCoroutine(Translation(startPos, endPos, timeMove));
    // Not withdrawn by an earlier tap: the call then finds nothing showing.
    Invoke("onClickMessage", timeOut, [this] { onClickMessage(); });
}

void Snackbox::onClickMessage() {
    if (!isShowing) return;
    isShowing = false;
    StartCoroutine(Translation(endPos, startPos, timeMove));
}

Coroutine Snackbox::Translation(glm::vec3 from, glm::vec3 to, float duration) {
    float t = 0;
    while (true) {
        t += duration > 0 ? Time::deltaTime() / duration : 1.0f;
        float s = std::clamp(t, 0.0f, 1.0f);
        s = s * s * (3 - 2 * s);
        transform().SetLocalPosition(from + (to - from) * s);
        if (t >= 1) co_return;
        co_await WaitNextFrame{};
    }
}

}  // namespace mower
