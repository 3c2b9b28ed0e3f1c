// Readers that record what they are asked instead of talking to players: a Spotify transport,
// a browser environment whose scans and commands are counted, and MPRIS players answering at once.
#pragma once
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <vector>

#include "sources/BrowserBridge.h"
#include "platform/MprisService.h"
#include "platform/SpotifyTransport.h"

namespace velmora::test {

class FakeSpotify : public SpotifyTransport {
public:
    bool isRunning() const override { return running; }
    OSAResult readReply() override { return OSAResult::success(reply); }
    void perform(const SpotifyCommand &command) override
    {
        std::lock_guard lock(mutex);
        commands.push_back(command);
    }
    size_t commandCount()
    {
        std::lock_guard lock(mutex);
        return commands.size();
    }
    std::atomic<bool> running{false};
    QString reply;
    std::mutex mutex;
    std::vector<SpotifyCommand> commands;
};

// A browser whose scans and commands are counted instead of run.
struct FakeBrowser {
    std::atomic<int> scans{0};
    std::atomic<int> commands{0};
    QString answer;
    std::mutex mutex;
    QStringList scripts;

    BrowserBridge::Environment environment()
    {
        BrowserBridge::Environment env;
        env.isRunning = [](MediaSource) { return true; };
        env.runExternal = [this](const QString &source, double timeout) {
            std::lock_guard lock(mutex);
            scripts << source;
            (timeout == BrowserBridge::scanTimeout ? scans : commands)++;
            return OSAResult::success(answer);
        };
        return env;
    }
};

// MPRIS players that answer every read at once with `players` and record the commands as
// "<bus name> <method>" (SetPosition with its seconds).
struct FakeMprisService : MprisService {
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
