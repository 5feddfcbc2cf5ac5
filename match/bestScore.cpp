// The score and the stored best.
#include "match/bestScore.h"

#include <string>

#include "platform/prefs.h"

namespace mower {

// Writes the score and the stored best to their labels, then raises the stored value if the score
// beats it.
MOWER_REGISTER(bestScore)

void bestScore::Reflect(TypeBuilder<bestScore>& t) {
    t.Field(MOWER_MEMBER(scoreText))
        .Field(MOWER_MEMBER(bestScoreText))
        .Field(MOWER_MEMBER(score))
        .Method("showScore", &bestScore::showScore);
}

void bestScore::showScore() {
    if (Text* label = scoreText.Get()) label->text = std::to_string(score);
    const int best = Prefs::GetInt("bestScore", 0);
    if (Text* label = bestScoreText.Get()) label->text = std::to_string(best);
    // With 50 stored and a score of 80, the labels read 80 and 50, and 80 is stored.
    if (best < score) Prefs::SetInt("bestScore", score);
}

}  // namespace mower
