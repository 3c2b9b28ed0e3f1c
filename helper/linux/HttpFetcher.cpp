// The download thread and its libcurl options.
#include "linux/HttpFetcher.h"

#include <condition_variable>
#include <cstdint>
#include <curl/curl.h>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "logic/ArtUrl.h"

namespace quillfeed {

// State shared by the worker thread and the HttpFetcher, with its fields guarded by mutex. bytes()
// writes wanted and raises asked; work() sees that asked differs from the number it last served,
// downloads without the lock, and publishes finished and result together. Each side holds a
// shared_ptr, so the state outlives whichever ends first.
struct HttpFetcher::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::string wanted;   // the address asked for last
    std::uint64_t asked = 0; // counts requests, so asking again for one address downloads again
    std::string finished; // the address whose download ended
    std::string result;
    bool started = false;
    bool closing = false;
};

namespace {
constexpr long kConnectTimeoutMs = 3000;
// Covers the whole transfer including connecting, so a connection that took 3 s leaves 1 s for the
// data.
constexpr long kTotalTimeoutMs = 4000;

struct Transfer {
    std::string body;
    HttpFetcher::Shared *shared;
    const std::string *url;
};

// Returning a count other than n makes libcurl end the transfer with an error, so a body over the
// cap becomes a failed download, not a truncated picture.
size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (t->body.size() + n > kMaxArtworkBytes)
        return 0; // over the cap: abort
    t->body.append(data, n);
    return n;
}

// Takes the shared mutex, so download() must run with it unlocked; otherwise the worker would
// deadlock on itself.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    std::lock_guard lock(t->shared->mutex);
    return t->shared->closing || t->shared->wanted != *t->url; // 1 aborts a download nobody wants
}

std::string download(HttpFetcher::Shared &shared, const std::string &url)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return {};
    Transfer t{{}, &shared, &url};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so a server cannot send the download on to a
    // file: address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Keeps libcurl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    // Turns HTTP statuses of 400 and above into errors, so an error page is not taken for artwork.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Ends the transfer early when the server announces too large a size; onData() catches bodies
    // whose size is not known beforehand.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxArtworkBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress reports are off by default, and without them onProgress() would not run to abort
    // unwanted downloads.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quillfeed");
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK ? std::move(t.body) : std::string();
}

void work(std::shared_ptr<HttpFetcher::Shared> shared)
{
    pthread_setname_np(pthread_self(), "quillfeed.art"); // as `top -H` and bench/idle_cpu.sh show it
    std::unique_lock lock(shared->mutex);
    std::uint64_t served = 0;
    for (;;) {
        // The condition is checked before sleeping, so a request made during a download, or before
        // this thread first got here, is not missed.
        shared->wake.wait(lock, [&] { return shared->closing || shared->asked != served; });
        if (shared->closing)
            return;
        // A copy, because bytes() and forget() may change wanted once the lock is released, while
        // the transfer still points at this text.
        const std::string url = shared->wanted;
        served = shared->asked;
        lock.unlock();
        std::string body = download(*shared, url);
        lock.lock();
        // The count matters as well as the address: after forget() and a new bytes() for the same
        // address, asked is 2 while served is 1, so the old result is dropped and the loop
        // downloads again.
        if (shared->wanted == url && shared->asked == served) {
            shared->finished = url;
            shared->result = std::move(body);
        }
    }
}
} // namespace

HttpFetcher::HttpFetcher() : shared_(std::make_shared<Shared>()) {}

// Does not join, so it does not wait for the network; the detached thread sees closing in
// onProgress() or at its next wait and returns.
HttpFetcher::~HttpFetcher()
{
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
    shared_->wake.notify_all();
}

std::optional<std::string> HttpFetcher::bytes(const std::string &url)
{
    std::lock_guard lock(shared_->mutex);
    // A failed download also ends up here with an empty result, so it keeps answering "failed"
    // until forget() or another address replaces it.
    if (shared_->finished == url)
        return shared_->result;
    // Repeated calls for the address in progress change nothing, so polling once per pass does not
    // restart the download.
    if (shared_->wanted != url) {
        shared_->wanted = url;
        ++shared_->asked;
        shared_->wake.notify_all();
    }
    // The thread starts with the first request, so a program that meets no http(s) artwork runs
    // without it. libcurl's global set-up is done before the thread exists.
    if (!shared_->started) {
        shared_->started = true;
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::thread(work, shared_).detach();
    }
    return std::nullopt;
}

// Clearing wanted makes the next bytes() count as a new request, and also makes onProgress() abort
// a download still running.
void HttpFetcher::forget()
{
    std::lock_guard lock(shared_->mutex);
    shared_->finished.clear();
    shared_->result.clear();
    shared_->wanted.clear();
}

} // namespace quillfeed
