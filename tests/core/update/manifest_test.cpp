// The release manifest's reader and writer, and the plan made from it.
#include <gtest/gtest.h>

#include <string>

#include "core/catalogue/json_fields.hpp"
#include "core/common/error.hpp"
#include "core/update/block_digests.hpp"
#include "core/update/manifest.hpp"
#include "core/update/manifest_plan.hpp"

namespace launcher::update {
namespace {

// Two distinct 64-digit hex texts, the length of a sha256 digest written in hex.
const std::string kA(64, 'a');
const std::string kB(64, 'b');

// block_size is spliced in as raw JSON text, so a test can put in values the writer would never
// produce.
std::string Document(const std::string& files, const std::string& block_size = "4096") {
    return R"({"format":1,"release":3,"version":"1.2","block_size":)" + block_size +
           R"(,"files":[)" + files + "]}";
}

// Every entry gets kA as its whole-file digest. The block list is spliced in raw, so it can be
// made to disagree with the size.
std::string Entry(const std::string& path, int size, const std::string& blocks) {
    return R"({"path":")" + path + R"(","size":)" + std::to_string(size) + R"(,"sha256":")" +
           kA + R"(","blocks":[)" + blocks + "]}";
}

// Files are written sorted by path, so "Game.exe" comes before "z/..." and the input order never
// changes the text. Rereading and rewriting then reproduces it byte for byte.
TEST(Manifest, ReadsWhatItWritesByteForByte) {
    Manifest manifest;
    manifest.release = 7;
    manifest.version = "2.0.1";
    manifest.block_size = 4096;
    const Digest a = *DigestFromHex(kA);
    const Digest b = *DigestFromHex(kB);
    manifest.files = {{"z/地图.map", 5000, a, {a, b}}, {"Game.exe", 0, b, {}}};
    const std::string text = WriteManifest(manifest);
    const Manifest read = ReadManifest(text);
    EXPECT_EQ(read.files.front().path, "Game.exe");  // ordered by path
    EXPECT_EQ(WriteManifest(read), text);
    std::swap(manifest.files[0], manifest.files[1]);
    EXPECT_EQ(WriteManifest(manifest), text);
}

// A manifest without mirrors is spelt as before there were any; with them, they come in the
// operator's order before the files.
TEST(Manifest, MirrorsAreWrittenInTheirOrderOnlyWhenListed) {
    Manifest manifest;
    manifest.release = 2;
    manifest.version = "1";
    manifest.block_size = 4096;
    const std::string head =
        "{\n \"format\": 1,\n \"release\": 2,\n \"version\": \"1\",\n"
        " \"block_size\": 4096,\n";
    const std::string files = " \"files\": [\n ]\n}\n";
    EXPECT_EQ(WriteManifest(manifest), head + files);

    // Mirrors keep the order given, not priority order. Negative priorities are kept, and the
    // quote in the URL is escaped on writing and restored on reading.
    manifest.mirrors = {{"https://b.example/win/", 1}, {"http://a.example/w\"in/", -2}};
    const std::string text = WriteManifest(manifest);
    EXPECT_EQ(text, head +
                        " \"mirrors\": [\n"
                        "  {\"url\": \"https://b.example/win/\", \"priority\": 1},\n"
                        "  {\"url\": \"http://a.example/w\\\"in/\", \"priority\": -2}\n ],\n" +
                        files);
    EXPECT_EQ(ReadManifest(text), manifest);
}

// The same list means the same mirrors in the manifest as in the mod information's winMirrors.
TEST(Manifest, MirrorsAreReadAsTheModInformationReadsThem) {
    // Every third entry is unusable: the cut counts usable ones.
    std::string many = "[";
    // Only usable entries take one of the kMostMirrors slots: entry 0 is ftp and unusable, so it
    // does not count towards the cut.
    std::vector<catalogue::MirrorEntry> first_usable;
    for (int i = 0; i < 40; ++i) {
        const std::string url = (i % 3 ? "http://m" : "ftp://m") + std::to_string(i) + "/";
        many += std::string(i ? "," : "") + R"({"url":")" + url + R"("})";
        if (i % 3 && first_usable.size() < catalogue::kMostMirrors)
            first_usable.push_back({url, 0});
    }
    many += "]";
    // About 70 KiB of padding inside a single entry.
    const std::string huge_entry = R"([{"url":"http://big/","pad":")" + std::string(70 << 10, 'x') +
                                   R"("},{"url":"http://ok/"}])";
    // Priorities come from integers, from numeric strings ("7" gives 7) and from fractional
    // numbers truncated (2.5 gives 2); any other type gives 0. The scheme is matched without
    // regard to case. Entries that are skipped include an ftp URL, an empty host, a space, a CR
    // LF, a non-string URL, a missing URL, and elements that are not objects.
    const struct {
        const char* what;
        std::string list;
        std::vector<catalogue::MirrorEntry> read;
        bool as_catalogue;  // the mod information reads the same
    } cases[] = {
        {"priorities as the catalogue takes them",
         R"([{"url":"http://m1/","priority":2},{"url":"HTTPS://m2/"},{"url":"https://m3/","priority":"7"},
             {"url":"https://m4/","priority":2.5},{"url":"https://m5/","priority":[1]}])",
         {{"http://m1/", 2},
          {"HTTPS://m2/", 0},
          {"https://m3/", 7},
          {"https://m4/", 2},
          {"https://m5/", 0}},
         true},
        {"unusable entries skipped",
         R"([{"url":"ftp://m/"},{"url":"http://"},{"url":"http://a b/"},{"url":"http://m/\r\nX: y"},
             {"url":5},{"priority":1},"http://m/",null,[],{"url":"http://ok/"}])",
         {{"http://ok/", 0}},
         true},
        {"not a list", R"({"url":"http://m/"})", {}, true},
        {"cut after the first 16 usable", many, first_usable, true},
        // Skipped unread: no document tree is built of it.
        {"an entry no operator writes", huge_entry, {{"http://ok/", 0}}, false},
    };
    // Each list is placed in an otherwise valid manifest, then parsed on its own and read by
    // catalogue::ReadMirrorEntries, which must agree, except in the one case marked otherwise.
    for (const auto& c : cases) {
        const Manifest manifest = ReadManifest(R"({"format":1,"release":1,"version":"1",)"
                                               R"("block_size":4096,"files":[],"mirrors":)" +
                                               c.list + "}");
        EXPECT_EQ(manifest.mirrors, c.read) << c.what;
        const std::optional<catalogue::Json> list = catalogue::ParseJson(c.list);
        ASSERT_TRUE(list) << c.what;
        if (c.as_catalogue) {
            EXPECT_EQ(catalogue::ReadMirrorEntries(&*list), c.read) << c.what;
        }
    }
}

// Each document must throw FormatError. The cases cover paths that leave the folder, the same path
// in two letter cases, a path used as both file and folder, a ".part" name beside its file, the
// launcher's own record name in any case, a block count that disagrees with the size (5000 bytes
// at 4096 need two blocks), blocks for an empty file, a negative size, a short digest, a block
// size of 16, format 2, and "files" not being a list.
TEST(Manifest, RefusesWhatCouldEscapeOrContradictItself) {
    const std::string block = "\"" + kA + "\"";
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"not JSON", "{"},
        {"absolute path", Document(Entry("/etc/passwd", 1, block))},
        {"parent folder", Document(Entry("data/../../x", 1, block))},
        {"drive", Document(Entry("C:/x", 1, block))},
        {"backslash", Document(Entry("data\\\\x", 1, block))},
        {"empty segment", Document(Entry("data//x", 1, block))},
        {"duplicate in another case", Document(Entry("a.txt", 1, block) + "," +
                                                Entry("A.TXT", 1, block))},
        {"file and folder", Document(Entry("a", 1, block) + "," + Entry("a/b", 1, block))},
        {"temporary name", Document(Entry("a", 1, block) + "," + Entry("a.part", 1, block))},
        {"the launcher's own record", Document(Entry("MOD_TARN_VERSION.txt", 1, block))},
        {"too few blocks", Document(Entry("a", 5000, block))},
        {"blocks for an empty file", Document(Entry("a", 0, block))},
        {"negative size", Document(Entry("a", -1, ""))},
        {"short digest", Document(Entry("a", 1, "\"abc\""))},
        {"tiny blocks", Document("", "16")},
        {"format 2", R"({"format":2,"release":1,"version":"","block_size":4096,"files":[]})"},
        {"files not a list", R"({"format":1,"release":1,"version":"","block_size":4096,"files":{}})"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ReadManifest(c.document), FormatError) << c.what;
    // Spaces and non-ASCII segments are accepted, and 4097 bytes at 4096 a block need exactly two
    // block digests.
    EXPECT_NO_THROW(ReadManifest(Document(Entry("data/地图/a b.txt", 4097, block + "," + block))));
}

TEST(Manifest, FileAddressesEncodeEverySegment) {
    // The address is the base, then "mod_tarn_files/", then each path segment percent-encoded as
    // UTF-8, with the slashes between segments kept.
    EXPECT_EQ(ManifestFileAddress("http://h/win/", "data/地 b.txt"),
              "http://h/win/mod_tarn_files/data/%E5%9C%B0%20b.txt");
}

// Blocks of a 10-block file (block size 4) named by their content.
Manifest OneFile(const std::string& content) {
    // Block size 4: "AAAABBBBCCCCDDDDEE" gives five block digests, the last covering only the 2
    // bytes "EE".
    Manifest manifest;
    manifest.block_size = 4;
    ManifestFile file{"f", static_cast<std::int64_t>(content.size()),
                      Sha256Of(content.data(), content.size()), {}};
    for (std::size_t at = 0; at < content.size(); at += 4) {
        const std::string block = content.substr(at, 4);
        file.blocks.push_back(Sha256Of(block.data(), block.size()));
    }
    manifest.files.push_back(file);
    return manifest;
}

FileDigests DigestsOf(const std::string& content) {
    const Manifest manifest = OneFile(content);
    // Presents the entry as the digests a scan of a local file with the same content would report.
    return {manifest.files[0].size, manifest.files[0].sha256, manifest.files[0].blocks};
}

// Any block whose digest the old file has at a block boundary is reused from that offset. In
// "CCCCAAAA" the first wanted block (AAAA) is found at offset 4 and the third (CCCC) at 0, while
// the rest are fetched. A one-byte shift moves every old block off a boundary, so nothing is
// reused. An unchanged file is left out of the plan entirely.
TEST(ManifestPlan, ReusesEveryBlockTheOldFileHasAtABlockBoundary) {
    const std::string wanted = "AAAABBBBCCCCDDDDEE";
    const struct {
        const char* what;
        std::optional<std::string> local;
        std::set<std::int64_t> parts;
        bool planned;
        std::vector<BlockOrigin> origins;
        std::vector<std::int64_t> offsets;  // of the local blocks, in order
    } cases[] = {
        {"unchanged", wanted, {}, false, {}, {}},
        {"missing", std::nullopt, {}, true,
         {BlockOrigin::kFetch, BlockOrigin::kFetch, BlockOrigin::kFetch, BlockOrigin::kFetch,
          BlockOrigin::kFetch}, {}},
        {"one block changed", "AAAAXXXXCCCCDDDDEE", {}, true,
         {BlockOrigin::kLocal, BlockOrigin::kFetch, BlockOrigin::kLocal, BlockOrigin::kLocal,
          BlockOrigin::kLocal}, {0, 8, 12, 16}},
        {"moved by a block, grown", "CCCCAAAA", {}, true,
         {BlockOrigin::kLocal, BlockOrigin::kFetch, BlockOrigin::kLocal, BlockOrigin::kFetch,
          BlockOrigin::kFetch}, {4, 0}},
        {"shifted by a byte: nothing reusable", "xAAAABBBBCCCCDDDDEE", {}, true,
         {BlockOrigin::kFetch, BlockOrigin::kFetch, BlockOrigin::kFetch, BlockOrigin::kFetch,
          BlockOrigin::kFetch}, {}},
        {"verified pieces of an earlier run", std::nullopt, {0, 3}, true,
         {BlockOrigin::kPart, BlockOrigin::kFetch, BlockOrigin::kFetch, BlockOrigin::kPart,
          BlockOrigin::kFetch}, {}},
    };
    const Manifest manifest = OneFile(wanted);
    for (const auto& c : cases) {
        // PlanManifest takes the manifest, a callback giving a file's local digests (nullopt when
        // the file is missing) and a callback giving the indices of verified pieces left by an
        // earlier run; those indices become kPart blocks.
        const ManifestPlan plan = PlanManifest(
            manifest,
            [&](const ManifestFile&) -> std::optional<FileDigests> {
                if (!c.local)
                    return std::nullopt;
                // The local file is digested with the manifest's block size.
                return DigestsOf(*c.local);
            },
            [&](const ManifestFile&) { return c.parts; });
        ASSERT_EQ(plan.files.size(), c.planned ? 1u : 0u) << c.what;
        if (!c.planned)
            continue;
        std::vector<BlockOrigin> origins;
        std::vector<std::int64_t> offsets;
        // The expected download sums BlockLength over the fetched blocks. A fully missing file
        // gives 4*4 + 2 = 18, and the write total is always the whole 18-byte file.
        std::int64_t fetch = 0;
        for (std::size_t i = 0; i < plan.files[0].blocks.size(); ++i) {
            const BlockSource& block = plan.files[0].blocks[i];
            origins.push_back(block.origin);
            if (block.origin == BlockOrigin::kLocal)
                offsets.push_back(block.local_offset);
            if (block.origin == BlockOrigin::kFetch)
                fetch += BlockLength(manifest, manifest.files[0], static_cast<std::int64_t>(i));
        }
        EXPECT_EQ(origins, c.origins) << c.what;
        EXPECT_EQ(offsets, c.offsets) << c.what;
        EXPECT_EQ(plan.fetch_bytes, fetch) << c.what;
        EXPECT_EQ(plan.write_bytes, 18) << c.what;
    }
}

}  // namespace
}  // namespace launcher::update
