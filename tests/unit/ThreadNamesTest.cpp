// Every thread Velmora starts carries a name (what `top -H` and bench/idle_cpu.sh print): each
// row starts one kind and reads the name from inside it; a name past the system's 15 bytes is cut,
// not refused (the thread would then keep the program's name).
#include <QStringList>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>

#include "base/BackgroundTimer.h"
#include "base/SerialQueue.h"
#include "platform/ChildProcess.h"

using namespace velmora;

namespace {
std::string thisThreadsName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Runs `start`, handing it a callback to call on the new thread; the name seen there.
std::string nameSeenBy(const std::function<void(std::function<void()>)> &start)
{
    auto seen = std::make_shared<std::promise<std::string>>();
    auto once = std::make_shared<std::once_flag>();
    start([seen, once] { std::call_once(*once, [&] { seen->set_value(thisThreadsName()); }); });
    std::future<std::string> name = seen->get_future();
    return name.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? name.get() : "(never ran)";
}
} // namespace

TEST(ThreadNamesTest, EachThreadOfOursIsNamed)
{
    struct Row {
        const char *kind;
        std::function<void(std::function<void()>)> start;
        std::string expected;
    };
    std::unique_ptr<BackgroundTimer> timer;
    std::unique_ptr<SerialQueue> queue;
    std::shared_ptr<StreamingChild> child;
    const Row rows[] = {
        {"a background timer", [&](auto seen) { timer = std::make_unique<BackgroundTimer>("velmora.watchdg", 0, 1, seen); },
         "velmora.watchdg"},
        {"a background timer with a long name",
         [&](auto seen) { timer = std::make_unique<BackgroundTimer>("velmora.a-very-long-name", 0, 1, seen); },
         "velmora.a-very-"},
        {"a serial queue", [&](auto seen) { (queue = std::make_unique<SerialQueue>("velmora.test"))->async(seen); },
         "velmora.test"},
        {"a child's output reader",
         [&](auto seen) {
             QString error;
             child = StreamingChild::start(QStringLiteral("/bin/echo"), {QStringLiteral("line")},
                                           [seen](const QByteArray &) { seen(); }, &error);
             ASSERT_TRUE(child) << error.toStdString();
         },
         "velmora.pipe"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(nameSeenBy(row.start), row.expected) << row.kind;
        timer.reset();
        queue.reset();
    }
}
