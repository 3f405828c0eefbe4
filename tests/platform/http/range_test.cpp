// Byte ranges against Debian's nginx: exactly the bytes asked for, or a failure, never a
// whole file taken for a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/http/http.hpp"
#include "support/nginx_server.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::platform {
namespace {

namespace fs = std::filesystem;

TEST(HttpRange, GivesExactlyTheRangeOrFails) {
    const testing::ScratchFolder folder("http_range");
    fs::create_directories(folder / "root");
    std::string content;
    std::mt19937 random(3);
    for (int i = 0; i < 200'000; ++i)
        content += static_cast<char>(random());
    std::ofstream(folder / "root/file.bin", std::ios::binary) << content;
    std::ofstream(folder / "root/whole.bin", std::ios::binary) << content;
    // A server may ignore ranges and answer with the whole file.
    const testing::NginxServer server(folder / "root", folder / "nginx",
                                      "  location = /whole.bin { max_ranges 0; }\n");
    ASSERT_TRUE(server.Running());
    const struct {
        const char* what;
        const char* path;
        std::int64_t first;
        std::int64_t length;
        bool refuse_data;
        bool ok;
    } cases[] = {
        {"inside", "/file.bin", 1000, 70'000, false, true},
        {"the last byte", "/file.bin", 199'999, 1, false, true},
        {"ranges ignored", "/whole.bin", 1000, 10, false, false},
        {"past the end", "/file.bin", 200'000, 10, false, false},
        {"missing", "/none.bin", 0, 10, false, false},
        {"the receiver refuses", "/file.bin", 0, 10, true, false},
    };
    for (const auto& c : cases) {
        std::string received;
        const HttpResult result = Http().GetRange(
            server.Url(c.path), c.first, c.length, [&](const char* data, std::size_t size) {
                received.append(data, size);
                return !c.refuse_data;
            });
        EXPECT_EQ(result.Ok(), c.ok) << c.what << ": " << result.error;
        if (c.ok) {
            EXPECT_EQ(received, content.substr(static_cast<std::size_t>(c.first),
                                               static_cast<std::size_t>(c.length)))
                << c.what;
        } else if (!c.refuse_data) {
            EXPECT_TRUE(received.empty()) << c.what;
        }
    }
}

// Every piece of the body passes the pace hook, in pieces no larger than the options ask for.
TEST(HttpRange, BodiesArePacedInPiecesOfTheAskedSize) {
    const testing::ScratchFolder folder("http_range_paced");
    fs::create_directories(folder / "root");
    std::ofstream(folder / "root/file.bin", std::ios::binary) << std::string(300'000, 'x');
    const testing::NginxServer server(folder / "root", folder / "nginx");
    ASSERT_TRUE(server.Running());
    HttpOptions options;
    options.receive_block = 16 * 1024;
    std::size_t paced = 0, largest = 0;
    options.pace = [&](std::size_t bytes) {
        paced += bytes;
        largest = std::max(largest, bytes);
    };
    const HttpResult result = Http(options).GetRange(server.Url("/file.bin"), 0, 300'000,
                                                     [](const char*, std::size_t) { return true; });
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(paced, 300'000u);
    EXPECT_LE(largest, 16u * 1024);
}

}  // namespace
}  // namespace launcher::platform
