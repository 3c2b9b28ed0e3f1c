// Reading the VELMORA_ switches.
#include "core/Switches.h"

#include <QtGlobal>

namespace velmora {

// Fills one Switches value from named text variables. The source is a function, so the same
// parsing serves the process environment, which fromEnvironment supplies, or a different lookup.
// Values that are missing, not numeric where a number is needed, or out of range leave the field
// at its default and are not reported.
Switches Switches::read(const Lookup &lookup)
{
    // An unset variable reads as empty text here, which is not "1" and fails both number
    // conversions.
    const auto text = [&](const char *name) { return lookup(name).value_or(QString()); };
    const auto on = [&](const char *name) { return text(name) == QLatin1String("1"); };
    Switches s;
    s.forceXWayland = on("VELMORA_XWAYLAND");
    s.noBrowser = on("VELMORA_NO_BROWSER");
    s.dryKeys = on("VELMORA_DRYKEYS");
    s.noPush = on("VELMORA_NO_PUSH");
    s.noHoverTimer = on("VELMORA_TEST_NOTIMER");
    s.showPinned = on("VELMORA_SHOW");
    s.startInStack = on("VELMORA_STACK");
    bool isNumber = false;
    const double poll = text("VELMORA_TEST_POLL").toDouble(&isNumber);
    if (isNumber && poll > 0 && poll <= 3600)
        s.pollSeconds = poll;
    // toInt overwrites isNumber, so the poll's result does not carry over; "2.5" fails as a whole
    // number.
    const int tabs = text("VELMORA_TEST_STRIP").toInt(&isNumber);
    if (isNumber && tabs >= 0)
        s.sampleTabs = tabs;
    s.fakeArt = text("VELMORA_FAKE_ART");
    // These three stay optional, so set but empty remains distinct from not set.
    s.fakeTitle = lookup("VELMORA_FAKE_TITLE");
    s.fakeArtist = lookup("VELMORA_FAKE_ARTIST");
    s.fakeAlbum = lookup("VELMORA_FAKE_ALBUM");
    s.settingsSection = text("VELMORA_SETTINGS");
    s.snapshotPath = text("VELMORA_SNAPSHOT");
    s.testLike = text("VELMORA_TEST_LIKE");
    s.testKey = text("VELMORA_TEST_KEY");
    s.testTab = text("VELMORA_TEST_TAB");
    s.testTabPng = text("VELMORA_TEST_TAB_PNG");
    s.testStuck = text("VELMORA_TEST_STUCK");
    s.testOAuth = on("VELMORA_TEST_OAUTH");
    s.testPaste = on("VELMORA_TEST_PASTE");
    s.testStall = on("VELMORA_TEST_STALL");
    s.testTabs = on("VELMORA_TEST_TABS");
    s.testSpeed = on("VELMORA_TEST_SPEED");
    s.testKeys = on("VELMORA_TEST_KEYS");
    s.testSystem = on("VELMORA_TEST_SYSTEM");
    s.testClick = on("VELMORA_TEST_CLICK");
    return s;
}

Switches Switches::fromEnvironment()
{
    return read([](const char *name) -> std::optional<QString> {
        // qEnvironmentVariable alone returns an empty string for an unset name, so the two cases
        // are separated first.
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    });
}

} // namespace velmora
