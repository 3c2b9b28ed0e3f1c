// One Velmora per user session (per display): the first start claims the session and listens;
// a later start hands its one request (show the settings, a media key or a panel verb) to the first and ends
// without starting anything. The lock and the socket live in a folder only this user can reach.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/SessionRequest.h"

class QLocalServer;
class QLockFile;

namespace velmora {

class SessionInstance : public QObject {
public:
    ~SessionInstance() override;

    // Claims the session for this process. When another Velmora already runs in it, asks that
    // one to show its settings window and returns none, with `exitStatus` 0 when it answered
    // and 1 when it did not. Needs the application object; runs before anything else starts.
    static std::unique_ptr<SessionInstance> claim(int &exitStatus);

    // What became of a request sent to the running Velmora.
    enum class Delivery { taken, refused, noneRunning, noAnswer };
    // Sends `request` to the Velmora running in this session, without claiming it. Needs a
    // QCoreApplication.
    static Delivery send(const SessionRequest &request);

    // The running Velmora was opened again.
    std::function<void()> onReopen;
    // `velmora --media-key` asked for this key.
    std::function<void(MediaKey)> onMediaKey;
    // `velmora --panel` asked for this verb.
    std::function<void(PanelVerb)> onPanel;

    // How long a client of the socket may take to send its line before it is dropped; tests shorten it.
    int requestTimeoutMs = 2000;

    // The session's name: the display, made safe for a file name ("velmora-_0" for ":0").
    static QString sessionKey();

private:
    SessionInstance() = default;
    void accept();

    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace velmora
