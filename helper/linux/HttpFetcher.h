// Downloads one http(s) artwork address at a time on its own thread (libcurl), so a slow or
// huge download never holds up a pass. A few seconds' time-out and a size cap; it never retries
// an address by itself (its caller decides when to ask again).
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace quillfeed {

class HttpFetcher {
public:
    HttpFetcher();
    // Leaves a download in flight to finish on its own; the thread never touches this object.
    ~HttpFetcher();
    HttpFetcher(const HttpFetcher &) = delete;
    HttpFetcher &operator=(const HttpFetcher &) = delete;

    // Asks for `url` (dropping an unfinished different one). Returns the bytes once the download
    // of exactly this address has ended: empty bytes when it failed. Nothing while it runs.
    std::optional<std::string> bytes(const std::string &url);
    // Drops the ended download, so the next bytes() of the same address downloads it again.
    void forget();

    struct Shared; // the state the worker thread and this object hold together

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace quillfeed
