// The runner's option parser: the input is the arguments, apart at NUL bytes. A good set of
// options holds values the runner can use, and written out as arguments reads back the same.
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "platform/launch_options.h"
#include "platform/number_format.h"

namespace {

using flagtable::formatNumber;
using flagtable::RunnerOptions;

// An empty input gives no arguments at all, while a NUL at either end, or two in a row, gives an
// empty one: a, NUL, NUL, b becomes "a", "" and "b".
std::vector<std::string> splitArguments(std::string_view text) {
    std::vector<std::string> args;
    if (text.empty()) return args;
    for (std::size_t start = 0;;) {
        const auto end = text.find('\0', start);
        // For the last piece end is npos, and npos - start is still at least what is left, so
        // substr takes the rest. After a trailing NUL start equals the size, which substr allows
        // and answers with an empty piece.
        args.emplace_back(text.substr(start, end - start));
        if (end == text.npos) return args;
        start = end + 1;
    }
}

// Flag and value are separate arguments, so a value with blanks needs no quoting. Only the options
// that can be unset are left out.
std::vector<std::string> writeArguments(const RunnerOptions& o) {
    std::vector<std::string> args{
        "--seconds",     formatNumber(o.seconds),
        "--seed",        std::to_string(o.seed),
        "--fps",         formatNumber(o.fps),
        "--screen",      std::to_string(o.screen.width) + "x" + std::to_string(o.screen.height),
        "--start-scene", o.startScene,
        "--language",    o.systemLanguage};
    if (o.prefsFolder) args.insert(args.end(), {"--prefs", o.prefsFolder->string()});
    if (o.script) args.insert(args.end(), {"--script", o.script->string()});
    // The first '=' can mark where the key ends only because the fuzz target has checked that no
    // key holds one; a value may.
    for (const auto& [key, value] : o.sets) args.insert(args.end(), {"--set", key + "=" + value});
    if (o.trace) args.emplace_back("--trace");
    return args;
}

// Numbers are compared exactly, so formatNumber must write enough digits to read back as the very
// same value.
bool sameOptions(const RunnerOptions& a, const RunnerOptions& b) {
    return a.seconds == b.seconds && a.seed == b.seed && a.fps == b.fps && a.screen == b.screen &&
           a.prefsFolder == b.prefsFolder && a.sets == b.sets && a.startScene == b.startScene &&
           a.script == b.script && a.trace == b.trace && a.systemLanguage == b.systemLanguage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed =
        flagtable::parseRunnerOptions(splitArguments(flagtable::fuzz::asText(data, size)));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        FUZZ_CHECK(!error->empty());
        return 0;
    }
    const auto& options = std::get<RunnerOptions>(parsed);
    // Zero seconds is allowed but zero fps is not. NaN must be ruled out before the comparison
    // below, as it never equals itself.
    FUZZ_CHECK(std::isfinite(options.seconds) && options.seconds >= 0);
    FUZZ_CHECK(std::isfinite(options.fps) && options.fps > 0 && options.fps <= 10000);
    FUZZ_CHECK(options.screen.width > 0 && options.screen.height > 0);
    for (const auto& [key, value] : options.sets)
        FUZZ_CHECK(!key.empty() && key.find('=') == std::string::npos);
    const auto reread = flagtable::parseRunnerOptions(writeArguments(options));
    const auto* again = std::get_if<RunnerOptions>(&reread);
    // A refused second reading leaves again null, and the && then fails the check before the
    // pointer is followed.
    FUZZ_CHECK(again && sameOptions(*again, options));
    return 0;
}
