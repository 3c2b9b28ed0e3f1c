// The login entry's text: any absolute path reads back through the desktop-entry Exec rules as
// exactly that one program, paths that cannot be written are refused, and the enabled rule.
#include <gtest/gtest.h>

#include "core/AutostartEntry.h"
#include "core/DesktopEntryText.h"

using namespace velmora;

TEST(AutostartEntry, ExecReadsBackAsThePathWhateverItHolds)
{
    const QString paths[] = {
        QStringLiteral("/usr/bin/velmora"),
        QStringLiteral("/home/ada/My Apps/velmora"),
        QStringLiteral("/opt/a\"b`c$d\\e/velmora"),
        QStringLiteral("/opt/100%/velmora %f"),
        QStringLiteral("/opt/émoji ♪/velmora;rm -rf ~"),
    };
    for (const QString &path : paths) {
        const auto text = autostartEntryText(path);
        ASSERT_TRUE(text) << path.toStdString();
        const DesktopEntryFields fields = readDesktopEntryFields(*text);
        EXPECT_EQ(desktopExecArguments(fields, QStringLiteral("/x/velmora.desktop")), QStringList{path}) << text->toStdString();
        EXPECT_TRUE(fields.isApplication());
        EXPECT_TRUE(autostartEntryEnabled(*text));
    }
}

// The Exec line as written in the file, character for character: every desktop reads it, not
// only our own reader (which also accepts an unescaped `$`). Inside the quotes `"`, backquote,
// `$` and `\` take a backslash, and the value escapes double every backslash; `%` becomes `%%`
// outside the quotes.
TEST(AutostartEntry, ExecIsWrittenExactlyAsTheDesktopEntryRulesSpellIt)
{
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("/usr/bin/velmora"), QStringLiteral(R"(Exec="/usr/bin/velmora")")},
        {QStringLiteral("/home/ada/My Apps/velmora"), QStringLiteral(R"(Exec="/home/ada/My Apps/velmora")")},
        {QStringLiteral(R"(/opt/a"b`c$d\e/velmora)"), QStringLiteral(R"(Exec="/opt/a\\"b\\`c\\$d\\\\e/velmora")")},
        {QStringLiteral("/opt/100%/velmora"), QStringLiteral(R"(Exec="/opt/100"%%"/velmora")")},
    };
    for (const auto &[path, exec] : rows) {
        const auto text = autostartEntryText(path);
        ASSERT_TRUE(text) << path.toStdString();
        const QStringList lines = text->split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(exec)) << "wanted " << exec.toStdString() << " in\n" << text->toStdString();
    }
}

TEST(AutostartEntry, RefusesPathsAnEntryCannotHold)
{
    for (const QString &path : {QString(), QStringLiteral("velmora"), QStringLiteral("./velmora"),
                                QStringLiteral("/opt/two\nlines/velmora"), QStringLiteral("/opt/tab\t/velmora")})
        EXPECT_FALSE(autostartEntryText(path).has_value()) << path.toStdString();
}

TEST(AutostartEntry, EnabledUnlessHiddenOrSwitchedOff)
{
    const QString base = *autostartEntryText(QStringLiteral("/usr/bin/velmora"));
    struct Row { const char *name; QString text; bool enabled; };
    const Row rows[] = {
        {"as written", base, true},
        {"hidden", base + QStringLiteral("Hidden=true\n"), false},
        {"switched off", QString(base).replace(QStringLiteral("X-GNOME-Autostart-enabled=true"),
                                               QStringLiteral("X-GNOME-Autostart-enabled=false")), false},
        {"not an application", QString(base).replace(QStringLiteral("Type=Application"), QStringLiteral("Type=Link")), false},
        {"empty file", QString(), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(autostartEntryEnabled(row.text), row.enabled) << row.name;
}
