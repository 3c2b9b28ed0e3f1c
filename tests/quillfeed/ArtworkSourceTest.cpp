// Artwork bytes from local files and data URLs: read once, read again when the file changes,
// nothing for unreadable sources (a FIFO must not block the pass).
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/ArtworkSource.h"

using namespace quillfeed;

namespace {
// Each test gets its own folder under /tmp, and the destructor deletes it with everything in it.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp writes the generated name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/quillfeed-art-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    void write(const std::string &name, const std::string &bytes) const
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the test goes on.
        std::ofstream(path + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
};
} // namespace

TEST(ArtworkSource, FilesAreReadAndReReadWhenChanged)
{
    TempDir dir;
    dir.write("cover one.jpg", "first");
    ArtworkSource source;
    const std::string url = "file://" + dir.path + "/cover%20one.jpg";
    EXPECT_EQ(source.bytes(url), "first");
    EXPECT_EQ(source.bytes(url), "first");
    // The new text also differs in length, so the size gives the change away even if both writes
    // get the same timestamp.
    dir.write("cover one.jpg", "second, longer");
    EXPECT_EQ(source.bytes(url), "second, longer");
    unlink((dir.path + "/cover one.jpg").c_str());
    EXPECT_EQ(source.bytes(url), "");
}

TEST(ArtworkSource, UnreadableSourcesGiveNoArtwork)
{
    TempDir dir;
    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here,
    // so a plain open would hang the test.
    ASSERT_EQ(mkfifo((dir.path + "/pipe").c_str(), 0600), 0);
    ArtworkSource source;
    EXPECT_EQ(source.bytes("file://" + dir.path + "/pipe"), "") << "a FIFO is not read";
    EXPECT_EQ(source.bytes("file://" + dir.path), "") << "a folder";
    EXPECT_EQ(source.bytes("file:///no/such/file.jpg"), "");
    EXPECT_EQ(source.bytes("attachment://3"), "");
    EXPECT_EQ(source.bytes("data:image/png;base64,Zm9v"), "foo");
    EXPECT_EQ(source.bytes("data:image/png;base64,*"), "");
}
