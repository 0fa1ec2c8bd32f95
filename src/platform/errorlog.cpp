/*
 * Line gathers its message in memory and writes it with one fputs; Verbatim passes its text
 * straight through.
 */
#include "errorlog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void ErrorLog::Line(const char* format, ...) {
    std::string line = PREFIX;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    const int length = vsnprintf(small, sizeof small, format, args);
    // The length excludes the terminator, so 255 characters fit, while 256 are formatted again
    // from the copy, the first pass having used up args.
    if (length >= static_cast<int>(sizeof small)) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
        line += text;
    } else if (length > 0) {
        line.append(small, static_cast<size_t>(length));
    }
    va_end(again);
    va_end(args);
    line.push_back('\n');
    fputs(line.c_str(), stderr);
}

void ErrorLog::Verbatim(const char* text) {
    fputs(text, stderr);
}
