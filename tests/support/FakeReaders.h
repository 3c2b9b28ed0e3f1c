// Readers that record what they are asked instead of talking to players: Spotify, a browser's
// tabs whose scans and commands are counted, and MPRIS players answering at once.
#pragma once
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "base/MainThread.h"
#include "core/BrowserScripts.h"
#include "platform/MprisService.h"
#include "sources/BrowserTabs.h"
#include "sources/SpotifySource.h"

namespace velmora::test {

// A Spotify that answers with `state` (later, on the main thread) while `running`, and records
// the commands it is sent and how often it was opened.
class FakeSpotify : public SpotifySource {
public:
    void fetch(std::function<void(PlayerState)> completion) override
    {
        if (!running) {
            completion(PlayerState::notRunning());
            return;
        }
        runOnMain([completion, state = state] { completion(state); });
    }
    void run(const SpotifyCommand &command) override
    {
        if (running)
            commands.push_back(command);
    }
    void open() override { ++opened; }

    bool running = false;
    PlayerState state = PlayerState::nothingPlaying();
    std::vector<SpotifyCommand> commands;
    int opened = 0;
};

// A browser whose scans answer `answer` (later, on the main thread) and whose commands are
// counted, each kept as the script the browser would be sent.
class FakeTabs : public BrowserTabs {
public:
    explicit FakeTabs(MediaSource kind) : kind_(kind) {}

    MediaSource kind() const override { return kind_; }
    bool isRunning() const override { return true; }
    void fetch(std::function<void(BrowserResult)> completion) override
    {
        ++scans;
        runOnMain([completion, result = BrowserScan::parse(kind_, answer)] { completion(result); });
    }
    void control(const QString &tabID, const QString &pageScript) override
    {
        sent(BrowserScripts::controlScript(kind_, tabID, pageScript));
    }
    void seek(const QString &tabID, double seconds) override
    {
        if (std::isfinite(seconds))
            control(tabID, BrowserScripts::seekJS(seconds));
    }
    void showTab(const QString &tabID) override { sent(BrowserScripts::showTabScript(kind_, tabID)); }

    int scans = 0;
    int commands = 0;
    QString answer;
    QStringList scripts;

private:
    void sent(const QString &script)
    {
        ++commands;
        scripts << script;
    }
    MediaSource kind_;
};

// MPRIS players that answer every read at once with `players` and record the commands as
// "<bus name> <method>" (SetPosition with its seconds); `signalChange` is a player's change signal.
struct FakeMprisService : MprisService {
    void signalChange() { tellWatchers(); }
    QList<MprisReading> players;
    QStringList sent;
    int reads = 0;
    void read(std::function<void(QList<MprisReading>)> done) override
    {
        ++reads;
        done(players);
    }
    void call(const QString &busName, const QString &method) override { sent << busName + QLatin1Char(' ') + method; }
    void setPosition(const QString &busName, double seconds) override
    {
        sent << busName + QStringLiteral(" SetPosition ") + QString::number(seconds);
    }
};

// A stand-in for perl with a dummy Quillfeed beside it: records every command it is started for
// as "NP_CMD NP_ARG" lines; started for the stream (no NP_CMD) it just ends.
struct FakePerl {
    QTemporaryDir dir;
    QString library = dir.filePath(QStringLiteral("Quillfeed.so"));
    QString perl = dir.filePath(QStringLiteral("perl"));
    QString record = dir.filePath(QStringLiteral("commands"));

    FakePerl()
    {
        QFile(library).open(QIODevice::WriteOnly);
        QFile script(perl);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n[ -n \"$NP_CMD\" ] && echo \"$NP_CMD${NP_ARG:+ $NP_ARG}\" >> '" + record.toUtf8() + "'\nexit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The commands recorded so far, sorted (each ran in its own process).
    QStringList recorded() const
    {
        QFile f(record);
        QStringList lines = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
        lines.sort();
        return lines;
    }
};

} // namespace velmora::test
