// Font faces that arrive after start. The browser build serves the CJK faces beside the page
// rather than in its data package, and fetches a language's faces the first time a text in
// that language needs them. A font list entry with "fetch" names its package; while a fetcher
// is installed and its file is missing, the font set keeps the face waiting (its glyphs draw
// blank) and asks for the package here. Every finished package bumps Generation(), and font
// sets made before it load again. Main thread only, like the rest of the text code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mower::FontPackages {

enum class State : std::uint8_t { Unknown, Fetching, Ready, Failed };

// Who fetches packages (the browser backend). It must put the package's files where the font
// list names them and then call Finished. An empty function removes it.
using Fetcher = std::function<void(const std::string& name)>;
void SetFetcher(Fetcher fetcher);

// Whether a face of this package may wait for it: a fetcher is installed and the package has
// neither failed nor arrived already.
bool CanWaitFor(const std::string& name);
// Asks the fetcher for the package once; later calls do nothing.
void Request(const std::string& name);
// The fetcher's answer: the files are in place (ok), or could not be had (the faces are then
// skipped and their characters show the missing-glyph box).
void Finished(const std::string& name, bool ok);
State StateOf(const std::string& name);
// Every package asked for so far, "name=state" separated by spaces ("ja=ready"), by name.
std::string Describe();
// Bumped by every Finished.
std::uint32_t Generation();

// Forgets every package and the fetcher (tests).
void Reset();

}  // namespace mower::FontPackages
