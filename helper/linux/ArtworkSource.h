// Turns a player's mpris:artUrl into artwork bytes: a local file is read (again only when it
// changes on disk), a data URL decoded, an http(s) address downloaded once per change of
// address; a failed download is tried again later, each time after a longer wait. An unreadable
// source gives no artwork. It never blocks a pass on the network.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "linux/HttpFetcher.h"

namespace quillfeed {

class ArtworkSource {
public:
    using Clock = std::function<double()>; // seconds, steady
    explicit ArtworkSource(Clock now = steadySeconds);
    static double steadySeconds();

    struct Artwork {
        std::string_view bytes; // empty when none (yet)
        std::uint64_t hash = 0; // artHash(bytes), computed once per change
    };
    // The artwork for `url`.
    Artwork artwork(const std::string &url);
    std::string_view bytes(const std::string &url) { return artwork(url).bytes; }

private:
    struct FileStamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp &o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
        }
    };

    std::string url_;
    FileStamp stamp_;
    bool settled_ = false; // the bytes are final for url_ (and stamp_, for files)
    std::string bytes_;
    std::uint64_t hash_ = 0;
    int failures_ = 0;     // failed downloads of url_ in a row
    double retryAt_ = 0;   // no new download of url_ before this
    void settle(std::string bytes);
    Clock now_;
    HttpFetcher http_;
};

} // namespace quillfeed
