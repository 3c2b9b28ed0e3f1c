// The pass: questions in order, then the line.
#include "linux/Streamer.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "linux/DesktopEntries.h"
#include "logic/NowPlayingLine.h"
#include "logic/OutsideText.h"
#include "logic/PlayerIdentity.h"

namespace quillfeed {

namespace {
Playback playbackOf(const std::optional<std::string> &status)
{
    if (!status)
        return Playback::unknown;
    return *status == "Playing" ? Playback::playing : Playback::notPlaying;
}

// Stops once the text is longer than a line may carry (the line cuts it exactly).
std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names) {
        if (out.size() > 4 * kOutsideTextLimit) // 4 bytes per character at most
            break;
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

// With one player its properties answer the status question too; with several, each is asked.
std::vector<PlayerStatus> statusesOf(MprisBus &bus, const std::vector<std::string> &names,
                                     std::optional<PlayerProps> &onlyProps)
{
    std::vector<PlayerStatus> statuses;
    if (names.size() == 1) {
        onlyProps = bus.playerProps(names.front());
        statuses.push_back({names.front(), onlyProps ? playbackOf(onlyProps->status) : Playback::unknown});
        return statuses;
    }
    for (const std::string &n : names)
        statuses.push_back({n, playbackOf(bus.playbackStatus(n))});
    return statuses;
}
} // namespace

std::optional<std::string> Streamer::bundleOf(const std::string &busName)
{
    auto known = bundles_.find(busName);
    if (known != bundles_.end())
        return known->second;
    const auto entry = bus_.desktopEntry(busName);
    if (!entry)
        return std::nullopt; // no answer: ask again next pass
    PlayerFacts facts{busName, *entry, {}};
    DesktopEntryLookup entries{[](const std::string &id) { return hasDesktopEntry(id); }, {}};
    if (entry->empty()) {
        // Identity is only needed when the bus name names no installed entry (Chromium's does).
        facts.identity = bus_.identity(busName).value_or(std::string());
        entries.idNamed = [](const std::string &name) { return desktopEntryNamed(name); };
    }
    return bundles_[busName] = playerBundle(facts, entries);
}

std::string Streamer::pass()
{
    const std::vector<std::string> names = bus_.playerNames();
    sawPlayers_ = !names.empty();
    for (auto it = bundles_.begin(); it != bundles_.end();)
        it = std::binary_search(names.begin(), names.end(), it->first) ? std::next(it) : bundles_.erase(it);

    std::optional<PlayerProps> props;
    const std::optional<std::string> chosen = chooser_.choose(statusesOf(bus_, names, props));

    NowPlaying np;
    if (chosen) {
        if (names.size() != 1)
            props = bus_.playerProps(*chosen);
        np.bundle = bundleOf(*chosen);
    }
    if (props) {
        np.playing = props->status == "Playing";
        np.hasInfo = props->metadataEntries > 0;
        np.title = props->title;
        np.album = props->album;
        np.url = props->url;
        if (props->artists)
            np.artist = joined(*props->artists);
        np.duration = props->lengthUs.value_or(0) / 1e6;
        np.elapsed = std::max<double>(0, props->positionUs.value_or(0) / 1e6); // mpv briefly reports < 0 after a skip
        np.rate = np.playing ? props->rate : 0; // a paused player moves at rate 0
        if (np.hasInfo && props->artUrl) {
            const ArtworkSource::Artwork art = artwork_.artwork(*props->artUrl);
            np.art = art.bytes;
            np.artHash = art.hash;
        }
    }
    Line line = buildLine(np, previousArtHash_);
    previousArtHash_ = line.artHash;
    return std::move(line.text);
}

MprisBus::Wake Streamer::rest(const std::vector<pollfd> &watched, int idleLimitMs)
{
    if (sawPlayers_)
        return bus_.wait(watched, 1000, false);
    return bus_.wait(watched, idleLimitMs, true);
}

std::optional<std::string> choosePlayerOnce(MprisBus &bus)
{
    PlayerChooser chooser;
    std::optional<PlayerProps> unused;
    const std::vector<std::string> names = bus.playerNames();
    if (names.size() == 1)
        return names.front(); // no need to ask anything
    return chooser.choose(statusesOf(bus, names, unused));
}

} // namespace quillfeed
