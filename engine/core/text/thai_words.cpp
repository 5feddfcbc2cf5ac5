// Thai word boundaries through libthai (maximal matching over its dictionary of words).
#include "engine/core/text/thai_words.h"

#include <mutex>

#include "platform/log.h"

#if MOWER_HAVE_LIBTHAI
#include <thai/thbrk.h>
#include <thai/thwbrk.h>
#endif

namespace mower {

#if MOWER_HAVE_LIBTHAI
namespace {

// The Thai letters, vowels, tone marks and signs that words are made of. Spaces, Latin, digits
// (Thai ones too: a number keeps its unit by the rules), the baht sign and punctuation end a run.
bool IsThaiLetter(char32_t c) {
    return (c >= 0x0E01 && c <= 0x0E3A) || (c >= 0x0E40 && c <= 0x0E4E);
}

// "ฯลฯ" at text[at].
bool StartsEtc(std::u32string_view text, std::size_t at) {
    return at + 2 < text.size() && text[at] == 0x0E2F && text[at + 1] == 0x0E25 && text[at + 2] == 0x0E2F;
}

static_assert(sizeof(wchar_t) == sizeof(char32_t), "libthai's wide characters must hold code points");

// One breaker for the program; it holds the dictionary, read once from its file.
// Calls share scratch state inside the library, so they take turns.
struct Breaker {
    ThBrk* brk = nullptr;
    std::mutex mutex;
    Breaker() {
        brk = th_brk_new(nullptr);
        if (!brk)
            Log::Error("text: the Thai word dictionary could not be opened; Thai breaks only at spaces");
    }
    ~Breaker() {
        if (brk) th_brk_delete(brk);
    }
};

Breaker& TheBreaker() {
    static Breaker breaker;
    return breaker;
}

}  // namespace
#endif

bool ThaiWordsAvailable() {
#if MOWER_HAVE_LIBTHAI
    return TheBreaker().brk != nullptr;
#else
    return false;
#endif
}

void FindThaiWordBoundaries(std::u32string_view text, std::vector<std::size_t>& out) {
#if MOWER_HAVE_LIBTHAI
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && !IsThaiLetter(text[i])) ++i;
    if (i == n) return;
    Breaker& breaker = TheBreaker();
    if (!breaker.brk) return;
    static thread_local std::vector<wchar_t> run;
    static thread_local std::vector<int> pos;
    std::lock_guard<std::mutex> lock(breaker.mutex);
    while (i < n) {
        std::size_t end = i;
        while (end < n && IsThaiLetter(text[end])) ++end;
        if (end - i >= 2) {
            run.assign(text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(end));
            run.push_back(0);
            pos.resize(end - i);
            const int found = th_brk_wc_find_breaks(breaker.brk, run.data(), pos.data(), pos.size());
            for (int k = 0; k < found; ++k) {
                const std::size_t p = i + std::size_t(pos[std::size_t(k)]);
                if (p <= i || p >= end) continue;
                // The dictionary cuts "ฯลฯ" ("and so on") after its first sign, and glues that
                // sign to the word before: it is a word of its own.
                if (StartsEtc(text, p - 1)) {
                    if (p - 1 > i && (out.empty() || out.back() != p - 1)) out.push_back(p - 1);
                    continue;
                }
                if (p >= 2 && StartsEtc(text, p - 2)) continue;
                out.push_back(p);
            }
        }
        i = end;
        while (i < n && !IsThaiLetter(text[i])) ++i;
    }
#else
    (void)text;
    (void)out;
#endif
}

}  // namespace mower
