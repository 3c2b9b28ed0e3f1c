// The diagnostics: the VELMORA_ switches read at launch (push off, a stretched poll, forced stuck
// states, snapshots, scripted self-tests of the sources, the media keys, the sign-in and the
// panel's hit testing), the state dump on SIGUSR1 and the PNG snapshot of the panel. They reach
// the panel and the playback only through their public operations; without the switches nothing
// here acts. The self-tests act on the real players and the real account.
#pragma once
#include <QObject>
#include <QString>

#include "base/Clock.h"
#include "controller/Services.h"
#include "core/Switches.h"

namespace velmora {

class Owners;
class Playback;

class Diagnostics : public QObject {
public:
    Diagnostics(Owners &owners, Services services, Switches switches = {},
                const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // Installs the state dump and reads the switches; once the panel has launched.
    void start();
    // The panel as drawn, as a PNG at `path` (with the settings window beside it when shown).
    void snapshot(const QString &path);

private:
    void installStateDump();
    void readLaunchSwitches();
    void readSelfTestSwitches();
    void readLateSwitches();
    void testMenuKey(const QString &letter);
    void testPaste();
    void testSignIn();
    void testLiked(const QString &trackID);
    // Asks the tab icons about a test track of Chrome and logs what they found 8 s later.
    void testTabIcon(const QString &text, const QString &pngPath);
    // What the panel shows, to the log (the system self-test).
    void dump(const QString &label);
    // What a play/pause key would do now, to the log (the media-key self-test).
    void ask(const QString &label);

    Owners &owners_;
    Playback &playback_;
    Services services_;
    const Switches switches_;
    const Clock &clock_;
};

} // namespace velmora
