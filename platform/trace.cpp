// The platform's debug trace: the one reading of KORVALEN_TRACE, the line
// format and the table of unhandled values already reported. Not thread-safe:
// the backends run on the program's one thread.
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kSourceNames[] = {"sdl", "gl", "d3dx", "web", "webgl"};
static_assert(sizeof kSourceNames / sizeof kSourceNames[0] == kTraceWebgl + 1, "a name for every TraceSource");

struct Reported {
    TraceSource source;
    const char* what;
    long long value;
};
// A fixed table: reporting must not allocate on the draw path.
Reported g_reported[128];
size_t g_reportedCount = 0;

}  // namespace

bool EnvironmentSwitch(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] && std::strcmp(value, "0") != 0;
}

bool TraceOn() {
    static const bool on = EnvironmentSwitch("KORVALEN_TRACE");
    return on;
}

void Trace(TraceSource source, const char* format, ...) {
    if (!TraceOn()) return;
    std::fprintf(stderr, "korvalen %s: ", kSourceNames[source]);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void TraceUnhandled(TraceSource source, const char* what, long long value) {
    for (size_t i = 0; i < g_reportedCount; ++i)
        if (g_reported[i].source == source && g_reported[i].what == what && g_reported[i].value == value) return;
    if (g_reportedCount < sizeof g_reported / sizeof g_reported[0])
        g_reported[g_reportedCount++] = {source, what, value};
    Trace(source, "unhandled %s %lld (0x%llx)", what, value, (unsigned long long)value);
}
