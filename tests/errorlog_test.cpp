/*
 * Checks the text the error log writes to stderr, comparing each message byte for byte, prefix and
 * newline included.
 */
#include "errorlog.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrorLog, EveryLineCarriesThePrefixAndEndsWithOneNewline) {
    const std::string longPath(600, 'p');  // past any fixed buffer
    struct Case {
        // The exact output, so a message cut short, a missing prefix or a doubled newline fails
        // the comparison.
        std::string expected;
        // A plain function pointer accepts only lambdas without captures, so the long path comes
        // in as an argument.
        void (*write)(const std::string&);
    } cases[] = {
        {"dusklick: Unable to load WAV file: gone\n",
         [](const std::string&) { ErrorLog::Line("Unable to load WAV file: %s", "gone"); }},
        {"dusklick: " + longPath + " will not be kept: full\n",
         [](const std::string& path) {
             ErrorLog::Line("%s will not be kept: %s", path.c_str(), "full");
         }},
        {"dusklick: \n", [](const std::string&) { ErrorLog::Line("%s", ""); }},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        c.write(longPath);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

TEST(ErrorLog, VerbatimTextKeepsItsOwnLines) {
    testing::internal::CaptureStderr();
    ErrorLog::Line("unknown option --x");
    // Verbatim adds neither prefix nor newline; both newlines here come from the text itself.
    ErrorLog::Verbatim("usage: dusklick [options]\n  --help\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dusklick: unknown option --x\nusage: dusklick [options]\n  --help\n");
}
