// The Wine prefix seen from Linux, through Wine's own tools (winepath, cmd, reg, wineserver).
#include "tests/windows/wine_prefix.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

namespace {

// Answers questions about a Wine prefix by running Wine's command-line tools through Run and
// parsing what they print. The path, text and registry helpers share one time limit and turn a
// failed tool into an empty result or a zero count, so callers cannot tell failure from absence.
// RunWindowsProgram takes its limit from the caller and reports failure as -1.
const int kToolTimeoutMs = 30000;

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// reg.exe's output, line by line: "    Name    REG_TYPE    data" under each "HKEY_..." key line.
std::vector<std::vector<std::string>> RegistryLines(const std::vector<std::string>& argv) {
    const CommandResult r = Run(argv, {}, kToolTimeoutMs);
    std::vector<std::vector<std::string>> values;
    if (r.status != 0) return values;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a Windows line end, which would otherwise stick to
        // the data.
        line = WithoutLineEnd(line);
        if (line.compare(0, 4, "    ") != 0) continue;
        std::vector<std::string> fields;
        // With "    Path    REG_SZ    abc", at goes 4, 12, 22 and yields Path, REG_SZ, abc. The <=
        // lets a line ending in a separator still yield its empty last field.
        for (size_t at = 4; at <= line.size();) {
            const size_t end = line.find("    ", at);
            fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 4;
        }
        if (fields.size() == 2) fields.push_back("");  // an empty string value
        if (fields.size() == 3) values.push_back(fields);
    }
    return values;
}

}  // namespace

std::string WinePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    // An empty WINEPREFIX counts as unset.
    if (prefix && *prefix) return prefix;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

std::string UnixPath(const std::string& windowsPath) {
    const CommandResult r = Run({"winepath", "-u", windowsPath}, {}, kToolTimeoutMs);
    return r.status == 0 ? WithoutLineEnd(r.out) : std::string();
}

std::string ExpandWindowsText(const std::string& text) {
    const CommandResult r = Run({"wine", "cmd", "/c", "echo " + text}, {}, kToolTimeoutMs);
    return r.status == 0 ? WithoutLineEnd(r.out) : std::string();
}

std::map<std::string, std::string> RegistryValues(const std::string& key) {
    std::map<std::string, std::string> values;
    for (const auto& fields : RegistryLines({"wine", "reg", "query", key, "/reg:32"})) values[fields[0]] = fields[2];
    return values;
}

int CountRegistryValues(const std::string& key, const std::string& name, const std::string& data) {
    int count = 0;
    // A key holds a name at most once, so matching lines across the /s listing count keys. Both
    // comparisons are exact, case included.
    for (const auto& fields : RegistryLines({"wine", "reg", "query", key, "/s", "/reg:32"}))
        if (fields[0] == name && fields[2] == data) ++count;
    return count;
}

int RunWindowsProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs) {
    // One deadline covers both waits: with 10000 ms and a program that takes 4000, wineserver gets
    // about 6000.
    const long long deadline = NowMs() + timeoutMs;
    std::vector<std::string> command = {"wine"};
    command.insert(command.end(), argv.begin(), argv.end());
    const CommandResult first = Run(command, env, timeoutMs);
    const long long left = deadline - NowMs();
    if (first.status < 0 || left <= 0) return -1;
    return Run({"wineserver", "-w"}, {}, static_cast<int>(left)).status == 0 ? first.status : -1;
}

}  // namespace e2e
