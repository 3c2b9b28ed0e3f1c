// The VELMORA_ switches: read from the environment once, at start, into one value that the
// composition root hands to the owners acting on them. A switch shown as "1" acts only on exactly
// "1". Reading them is all this does.
#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

struct Switches {
    bool forceXWayland = false; // VELMORA_XWAYLAND=1
    bool noBrowser = false;     // VELMORA_NO_BROWSER=1: the sign-in address goes to the log
    bool dryKeys = false;       // VELMORA_DRYKEYS=1
    bool noPush = false;        // VELMORA_NO_PUSH=1
    bool noHoverTimer = false;  // VELMORA_TEST_NOTIMER=1
    bool showPinned = false;    // VELMORA_SHOW=1
    bool startInStack = false;  // VELMORA_STACK=1
    std::optional<double> pollSeconds; // VELMORA_TEST_POLL, 0 to 3600 s
    std::optional<int> sampleTabs;     // VELMORA_TEST_STRIP, a whole number from 0

    // VELMORA_FAKE_ART and the sample track's texts.
    QString fakeArt;
    std::optional<QString> fakeTitle, fakeArtist, fakeAlbum;

    QString settingsSection; // VELMORA_SETTINGS: "1" or "spotify"
    QString snapshotPath;    // VELMORA_SNAPSHOT
    QString testLike;        // VELMORA_TEST_LIKE
    QString testKey;         // VELMORA_TEST_KEY
    QString testTab;         // VELMORA_TEST_TAB
    QString testTabPng;      // VELMORA_TEST_TAB_PNG
    QString testStuck;       // VELMORA_TEST_STUCK
    bool testOAuth = false, testPaste = false, testStall = false, testTabs = false, testSpeed = false,
         testKeys = false, testSystem = false, testClick = false;

    // A variable's value by name; none when it is not set.
    using Lookup = std::function<std::optional<QString>(const char *name)>;
    static Switches read(const Lookup &lookup);
    static Switches fromEnvironment();
};

} // namespace velmora
