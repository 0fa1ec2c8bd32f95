/*
 * Sends each piece of commentary to one of three places: nowhere while quiet is set, the captured
 * string while there is one, otherwise standard output. Both variables are shared by all callers,
 * and both writers test quiet first, so it wins over a capture.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>

namespace {
bool quiet = false;
std::string* capture = nullptr;
}  // namespace

void Trace::Line(const char* text) {
    if (quiet) {
        return;
    }
    if (capture) {
        capture->append(text).push_back('\n');
        return;
    }
    // A closed or full output must not stop the game: the result is ignored.
    puts(text);
}

void Trace::Format(const char* format, ...) {
    if (quiet) {
        return;
    }
    va_list args;
    va_start(args, format);
    if (capture) {
        char small[256];
        va_list again;
        // The first vsnprintf uses up args, so a second pass over long text needs its own copy.
        va_copy(again, args);
        const int length = vsnprintf(small, sizeof small, format, args);
        if (length >= static_cast<int>(sizeof small)) {
            // A text of 256 characters does not fit in small beside its terminating zero; it gets
            // 257 bytes here and is cut back to 256 afterwards.
            std::string text(static_cast<size_t>(length) + 1, '\0');
            vsnprintf(&text[0], text.size(), format, again);
            text.resize(static_cast<size_t>(length));
            capture->append(text);
        } else if (length > 0) {
            capture->append(small, static_cast<size_t>(length));
        }
        va_end(again);
    } else {
        vprintf(format, args);
    }
    va_end(args);
}

void Trace::SetQuiet(bool on) {
    quiet = on;
}

bool Trace::IsQuiet() {
    return quiet;
}

void Trace::CaptureInto(std::string* pCapture) {
    capture = pCapture;
}
