// What a start of Velmora is asked for on its command line, and whether it can go ahead: the
// help, the version, a media key or a panel verb for the running Velmora, the panel itself, or a refusal with
// its exit status and message. Pure: the words and two environment variables in, the verdict out.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/MediaKeyDecision.h"
#include "core/PanelVerb.h"

namespace velmora {

struct Launch {
    enum class Action { start, help, version, mediaKey, panel, refuse };
    Action action = Action::start;
    MediaKey key = MediaKey::playPause; // for mediaKey
    PanelVerb verb = PanelVerb::toggle; // for panel
    int exitStatus = 0;                 // for refuse: 2 for a usage error, 1 without a display
    QString message;                    // for refuse: what stderr says, newline included
};

// `arguments` are the words after the program's name. --help (or -h) anywhere answers with the
// help; --version, --media-key KEY and --panel VERB stand alone; no words start the panel. Anything else is
// a usage error that names the word. The panel needs WAYLAND_DISPLAY or DISPLAY; the help, the
// version, a media key and a panel verb need neither.
Launch decideLaunch(const QStringList &arguments, const QByteArray &waylandDisplay, const QByteArray &x11Display);

// The text --help prints.
QString commandLineHelp();

} // namespace velmora
