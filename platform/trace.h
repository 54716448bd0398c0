// The debug trace of the platform backends (sdl, gl, d3dx, web, webgl): lines on standard
// error, off unless KORVALEN_TRACE is set. Standard C++ only, no SDL, so it
// builds wherever the backends do.
#pragma once

#if defined(__GNUC__)
#define KORVALEN_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define KORVALEN_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// The backend a line comes from, named in its prefix: "korvalen gl: ".
enum TraceSource { kTraceSdl, kTraceGl, kTraceD3dx, kTraceWeb, kTraceWebgl };

// An on/off switch in the environment: on when set to anything but "" or "0".
bool EnvironmentSwitch(const char* variable);
// The KORVALEN_TRACE switch, read once.
bool TraceOn();
// One line, the prefix and the formatted text, when the trace is on.
void Trace(TraceSource source, const char* format, ...) KORVALEN_PRINTF_FORMAT(2, 3);
// "unhandled <what> <value> (0x<value>)", once per (source, what, value);
// allocates nothing, so the draw path may call it.
void TraceUnhandled(TraceSource source, const char* what, long long value);
