// The Spotify script texts, character for character (line feeds, four-space indents, no final
// line feed).
#include "core/SpotifyScripts.h"

#include "core/ScriptText.h"

namespace velmora::SpotifyScripts {

// Builds the AppleScript text that reads Spotify's state and the text of each playback command.
// SpotifyReply::parse picks the read script's fields by position, so their order and separator
// must change in both places together. When the track cannot be read, the error branch still
// returns eight fields, with an empty id that parse reports as nothing playing.
QString readScript()
{
    // The player state is fetched before the try block, so the error branch can still return it.
    return QStringLiteral(
        "set sep to (string id 31)\n"
        "tell application \"Spotify\"\n"
        "    set pstate to (player state as string)\n"
        "    try\n"
        "        set t to current track\n"
        "        set tid to id of t\n"
        "        set tn to name of t\n"
        "        set ta to artist of t\n"
        "        set tal to album of t\n"
        "        set td to duration of t\n"
        "        set tu to artwork url of t\n"
        "        set posms to (player position * 1000) div 1\n"
        "        return tid & sep & tn & sep & ta & sep & tal & sep & (td as string) & sep & tu & sep & pstate & sep & (posms as string)\n"
        "    on error\n"
        "        return \"\" & sep & \"\" & sep & \"\" & sep & \"\" & sep & \"0\" & sep & \"\" & sep & pstate & sep & \"0\"\n"
        "    end try\n"
        "end tell");
}

QString commandScript(const SpotifyCommand &command)
{
    const QString prefix = QStringLiteral("tell application \"Spotify\" to ");
    switch (command.kind) {
    case SpotifyCommand::Kind::playPause: return prefix + QStringLiteral("playpause");
    case SpotifyCommand::Kind::next: return prefix + QStringLiteral("next track");
    case SpotifyCommand::Kind::previous: return prefix + QStringLiteral("previous track");
    case SpotifyCommand::Kind::seek:
        return prefix + QStringLiteral("set player position to ") + ScriptText::wholeSeconds(command.seconds);
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a case.
    return {};
}

} // namespace velmora::SpotifyScripts
