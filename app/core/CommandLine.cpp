// The command line's words and the display variables, turned into what a start does.
#include "core/CommandLine.h"

namespace velmora {

namespace {

// Sets only the action and the key, so verb, exitStatus and message keep the defaults of Launch.
// refusal and the --panel branch of decideLaunch start from this result and fill in what they
// need.
Launch answer(Launch::Action action, MediaKey key = MediaKey::playPause)
{
    Launch launch;
    launch.action = action;
    launch.key = key;
    return launch;
}

// Stores the message exactly as given, so each caller ends its text with a newline itself.
Launch refusal(int exitStatus, QString message)
{
    Launch launch = answer(Launch::Action::refuse);
    launch.exitStatus = exitStatus;
    launch.message = std::move(message);
    return launch;
}

// The first character picks the wording: "-x" is reported as an unknown option, while "now" or an
// empty word is an unexpected word.
Launch usageError(const QString &word)
{
    const QString what = word.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option") : QStringLiteral("unexpected word");
    // Both values go through one arg call, which fills them in a single pass. A typed word that
    // contains "%1" or "%2" is therefore printed as it is.
    return refusal(2, QStringLiteral("velmora: %1 \"%2\"\nTry velmora --help for the options it takes.\n").arg(what, word));
}

} // namespace

// The first matching check decides, so the order matters: help, then the three options looked for
// in first place only, then stray words, and the display last.
Launch decideLaunch(const QStringList &arguments, const QByteArray &waylandDisplay, const QByteArray &x11Display)
{
    // Help wins even over a malformed line: "--media-key bogus --help" prints the help instead of
    // a refusal.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h")))
        return answer(Launch::Action::help);
    // value(0) gives an empty string for an empty list, where arguments[0] would be out of range.
    // A start without words thus falls through these comparisons.
    if (arguments.value(0) == QLatin1String("--media-key")) {
        // The count is tested before arguments[1] is read. A missing key, an extra word
        // ("--media-key next now") and an unknown key all end as no value and share one usage
        // line.
        const std::optional<MediaKey> key = arguments.size() == 2 ? mediaKeyForVerb(arguments[1]) : std::nullopt;
        if (!key)
            return refusal(2, QStringLiteral("Usage: velmora --media-key play-pause|next|previous|play|pause\n"));
        return answer(Launch::Action::mediaKey, *key);
    }
    if (arguments.value(0) == QLatin1String("--panel")) {
        // Same rule as for the media key: exactly one word must follow, and panelVerbFor has to
        // know it.
        const std::optional<PanelVerb> verb = arguments.size() == 2 ? panelVerbFor(arguments[1]) : std::nullopt;
        if (!verb)
            return refusal(2, QStringLiteral("Usage: velmora --panel toggle|open|close\n"));
        Launch launch = answer(Launch::Action::panel);
        launch.verb = *verb;
        return launch;
    }
    // On a longer line the word after the option is the one reported: "--version now" names "now".
    if (arguments.value(0) == QLatin1String("--version"))
        return arguments.size() == 1 ? answer(Launch::Action::version) : usageError(arguments[1]);
    // Words left here begin with none of the options above, so the first one is named; "now
    // --version" also names "now".
    if (!arguments.isEmpty())
        return usageError(arguments[0]);
    // Tested last so that the answers above also work from a text console. One non-empty variable
    // is enough, and a variable that is set but empty counts as missing.
    if (waylandDisplay.isEmpty() && x11Display.isEmpty())
        return refusal(1, QStringLiteral("Velmora needs a graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set\n"));
    return answer(Launch::Action::start);
}

QString commandLineHelp()
{
    // Nothing ties this text to decideLaunch: a new option, key or verb has to be added here by
    // hand, and in the usage lines of the refusals.
    return QStringLiteral(
        "Usage: velmora [--help | --version | --media-key KEY | --panel VERB]\n"
        "Shows what is playing in a panel around the screen's camera notch (or a notch-sized\n"
        "area at the top centre). Push the pointer up into the notch to open it.\n"
        "\n"
        "  --help, -h       prints this and exits.\n"
        "  --version        prints the version and exits.\n"
        "  --media-key KEY  acts as if a media key was pressed, in the Velmora already running\n"
        "                   in this session; KEY is play-pause, next, previous, play or pause.\n"
        "                   For desktops where no program can take the keys (sway, Hyprland),\n"
        "                   e.g. in sway's config: bindsym XF86AudioPlay exec velmora --media-key play-pause\n"
        "                   Exits 1 when no Velmora runs.\n"
        "  --panel VERB     opens or closes the panel of the Velmora already running in this\n"
        "                   session for the keyboard; VERB is toggle, open or close. An opened\n"
        "                   panel stays open wherever the pointer is and takes the keyboard:\n"
        "                   Tab and Shift+Tab move between its controls, Space and Enter press,\n"
        "                   Left and Right seek 5 s on the seek bar (Page Up and Page Down 30 s),\n"
        "                   Escape closes it. Exits 1 when no Velmora runs. Bind it to a key:\n"
        "                     GNOME: Settings > Keyboard > Custom Shortcuts, command velmora --panel toggle\n"
        "                     KDE: System Settings > Shortcuts > Add Command, velmora --panel toggle\n"
        "                     sway: bindsym $mod+n exec velmora --panel toggle\n"
        "                     Hyprland: bind = SUPER, N, exec, velmora --panel toggle\n"
        "                     i3: bindsym $mod+n exec --no-startup-id velmora --panel toggle\n"
        "\n"
        "Without options it starts the panel, which needs a graphical session (WAYLAND_DISPLAY or\n"
        "DISPLAY); started again in the same session, it shows the running one's settings.\n"
        "Any other word is a usage error (exit status 2).\n"
        "\n"
        "Settings: ~/.config/Velmora/Velmora.ini\n");
}

} // namespace velmora
