// The animation thread: it sleeps until the next 1/60 s mark that has something to draw, draws
// the moved rows over the kept background and puts them; stop() waits out the frame in hand.
#include "views/AsideAnimation.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/ThreadName.h"

namespace velmora {

AsideAnimation::AsideAnimation(std::unique_ptr<DirectSink> sink, QObject *context, std::function<void(bool)> ended)
    : sink_(std::move(sink)), context_(context), ended_(std::move(ended))
{
}

AsideAnimation::~AsideAnimation()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool AsideAnimation::start(std::unique_ptr<Frames> frames, const QImage &background, const QImage &shown, QPoint origin)
{
    stop();
    if (!sink_->begin(QRect(origin, shown.size()), shown))
        return false;
    std::lock_guard lock(mutex_);
    frames_ = std::move(frames);
    background_ = background;
    frame_ = shown.copy(); // its own pixels: the thread writes them
    frameBits_ = frame_.bits();
    backgroundBits_ = background_.constBits();
    origin_ = origin;
    stopping_ = false;
    busy_ = true;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_all();
    return true;
}

AsideAnimation::Stopped AsideAnimation::stop()
{
    std::unique_lock lock(mutex_);
    if (!frames_)
        return {};
    stopping_ = true;
    wake_.notify_all();
    wake_.wait(lock, [this] { return !busy_; });
    return {std::move(frames_), frame_};
}

void AsideAnimation::run()
{
    nameThisThread("velmora.anim");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || busy_; });
        if (quit_)
            break;
        if (stopping_) { // stopped before it began
            busy_ = false;
            wake_.notify_all();
            continue;
        }
        animate(lock);
    }
    busy_ = false;
    wake_.notify_all();
}

void AsideAnimation::animate(std::unique_lock<std::mutex> &lock)
{
    using Clock = std::chrono::steady_clock;
    const auto markAt = [](Clock::time_point epoch, qint64 mark) {
        return epoch + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(mark) / 60));
    };
    bool sliding = false;
    {
        lock.unlock();
        if (const Frames::Slide slide = frames_->slide(background_); !slide.strip.isNull())
            sliding = sink_->beginSlide(slide.strip, slide.overlay, frames_->slideColumn());
        lock.lock();
    }
    auto epoch = Clock::now();
    qint64 done = 0, next = 1;
    bool failed = false, handBack = false;
    // Between the marks the main thread may only ask it to stop; what it draws with is its own.
    while (!wake_.wait_until(lock, markAt(epoch, next), [this] { return stopping_; })) {
        lock.unlock();
        const qint64 frames = next - done;
        done = next;
        if (Clock::now() - markAt(epoch, done) > std::chrono::milliseconds(33)) {
            epoch = Clock::now(); // far behind (a busy machine): count afresh rather than catch up
            done = 0;
        }
        const auto [rows, nextIn] = frames_->advance(int(frames));
        if (nextIn <= 0) {
            handBack = true;
            lock.lock();
            break;
        }
        const QRect band = rows & QRect(0, 0, frame_.width(), frame_.height());
        if (sliding) { // a column the screen shows already costs nothing
            failed = !sink_->slideTo(frames_->slideColumn());
        } else if (!band.isEmpty()) { // whole rows of 32-bit pixels: they lie one after the other
            const qsizetype rowBytes = qsizetype(frame_.width()) * 4, offset = band.y() * rowBytes;
            std::memcpy(frameBits_ + offset, backgroundBits_ + offset, size_t(rowBytes * band.height()));
            frames_->draw(frame_, band);
            failed = !sink_->put(QRect(origin_.x(), origin_.y() + band.y(), frame_.width(), band.height()), frameBits_ + offset);
        }
        next = done + std::max(1, nextIn);
        lock.lock();
        if (failed)
            break;
    }
    lock.unlock();
    if (sliding) { // the frame the screen shows, for the main thread to keep (a hand-back repaints anyway)
        std::memcpy(frameBits_, backgroundBits_, size_t(frame_.sizeInBytes()));
        frames_->draw(frame_, frame_.rect());
    }
    sink_->settle();
    lock.lock();
    busy_ = false;
    wake_.notify_all();
    if ((failed || handBack) && context_)
        QMetaObject::invokeMethod(context_, [ended = ended_, failed] { ended(failed); }, Qt::QueuedConnection);
}

} // namespace velmora
