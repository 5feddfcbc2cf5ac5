// Scenario-runner commands that other layers provide (input, UI, analytics). A layer registers
// its handler at static-initialisation time; until one is registered the runner answers
// "not available yet".
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace mower {

class GameObject;

// Returns an empty string on success, or the reason the command failed (stops the run).
using RunnerCommand = std::function<std::string(const std::vector<std::string>& args, std::ostream& out)>;

bool RegisterRunnerCommand(const std::string& name, RunnerCommand handler);
const RunnerCommand* FindRunnerCommand(const std::string& name);

// Number words for every command, built in or registered: the whole word must be a finite
// number within [min, max] (inclusive); "nan", "inf", "1e300" for a float and out-of-range or
// fractional integers are refused. Commands say the range in their usage line.
bool ParseRunnerNumber(const std::string& word, double min, double max, double& out);
bool ParseRunnerInt(const std::string& word, long long min, long long max, long long& out);

// The widget a `click` or `type` path names: below a root of that first name, else below the first
// object of that name anywhere; objects on their way out are skipped. nullptr when none.
GameObject* FindRunnerWidget(const std::string& path);

}  // namespace mower
