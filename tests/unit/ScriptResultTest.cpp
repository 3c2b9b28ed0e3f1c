// The pure half of running a script: the error number read from the end of osascript's error
// text, and the printed form of an error's details.
#include <gtest/gtest.h>

#include "core/ScriptResult.h"

using namespace velmora;

// The number counts only in parentheses at the very end, with at most white space after it. Text
// without such a number gives 0, and so does 99999999999999, which does not fit an int.
TEST(ScriptResultTest, ErrorNumberAtTheEndOfTheText)
{
    struct Row { const char *name; const char *text; int code; };
    const Row rows[] = {
        {"error number", "execution error: Not authorised. (-1743)", -1743},
        {"error number, line feed", "execution error: Not authorised. (-1743)\n", -1743},
        {"error number, CR LF and a tab", "execution error: Not authorised. (-1743)\t\r\n", -1743},
        {"positive number", "x (12)", 12},
        {"plus sign is outside the pattern", "x (+12)", 0},
        {"number not at end", "(-1743) then more", 0},
        {"no number", "boom", 0},
        {"overflow", "x (99999999999999)", 0},
        {"empty", "", 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(OSA::errorNumberFromText(QString::fromUtf8(row.text)), row.code) << row.name;
}

TEST(ScriptResultTest, DetailsArePrintedWithQuotesEscaped)
{
    // An error without details prints as an empty string, not as an empty pair of brackets.
    EXPECT_EQ(OSAError{}.describe(), QString()) << "no details, nothing printed";
    const OSAResult failed = OSAResult::failure(-1744, QVariantMap{{QStringLiteral("error"), QStringLiteral("boom (-1744)")}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error.code, -1744);
    EXPECT_EQ(failed.error.describe(), QStringLiteral("[\"error\": \"boom (-1744)\"]"));
    // The text holds both characters that need escaping. Each quote and each backslash gains a
    // backslash of its own, so the printed form still shows where the value ends.
    const OSAError quoted{0, QVariantMap{{QStringLiteral("error"), QStringLiteral("say \"hi\" \\ bye")}}};
    EXPECT_EQ(quoted.describe(), QStringLiteral("[\"error\": \"say \\\"hi\\\" \\\\ bye\"]"));
    EXPECT_EQ(OSAResult::success(QStringLiteral("ok")).text, QStringLiteral("ok"));
}
