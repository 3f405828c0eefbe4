#include "core/update/manifest_journal.hpp"

#include <system_error>
#include <vector>

#include "core/common/whole_number.hpp"
#include "core/update/manifest.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// Splits off the first `count` space-separated words; the rest (a path, which may hold
// spaces) is the last element.
std::vector<std::string_view> Words(std::string_view line, int count) {
    std::vector<std::string_view> words;
    for (int i = 0; i < count; ++i) {
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return {};
        words.push_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    words.push_back(line);
    return words;
}

}  // namespace

ManifestJournal::ManifestJournal(fs::path folder, std::string manifest_sha256)
    : folder_(std::move(folder)),
      file_(folder_ / kManifestJournal),
      manifest_sha256_(std::move(manifest_sha256)) {
    Load();
}

bool ManifestJournal::Exists(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / kManifestJournal, error);
}

// Lines: "manifest SHA256" first, then "part PATH", "block INDEX PATH" and
// "done SIZE MODIFIED PATH". A line cut short by an interruption has no line end and is
// ignored, as is any line naming an unsafe path.
void ManifestJournal::Load() {
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    bool same_manifest = false;
    std::set<std::string> parts;
    while (std::getline(in, line) && !in.eof()) {
        if (line.rfind("manifest ", 0) == 0) {
            same_manifest = line.substr(9) == manifest_sha256_;
            continue;
        }
        const std::vector<std::string_view> part = Words(line, 1);
        const std::vector<std::string_view> block = Words(line, 2);
        const std::vector<std::string_view> done = Words(line, 3);
        if (part.size() == 2 && part[0] == "part" && !ManifestPathRefusal(part[1])) {
            parts.emplace(part[1]);
            blocks_.erase(std::string(part[1]));  // started again from nothing
        } else if (block.size() == 3 && block[0] == "block" && !ManifestPathRefusal(block[2])) {
            if (const auto index = ParseWholeNumber(block[1]); index && *index >= 0)
                blocks_[std::string(block[2])].insert(*index);
        } else if (done.size() == 4 && done[0] == "done" && !ManifestPathRefusal(done[3])) {
            const auto size = ParseWholeNumber(done[1]);
            const auto modified = ParseWholeNumber(done[2]);
            if (size && modified && *size >= 0) {
                blocks_.erase(std::string(done[3]));
                installed_[std::string(done[3])] = {*size, *modified};
            }
        }
    }
    if (same_manifest)
        return;
    std::error_code ignored;
    for (const std::string& path : parts)
        fs::remove(folder_ / (path + std::string(kPartSuffix)), ignored);
    blocks_.clear();
    installed_.clear();
}

// Written again from what was kept, so lines of another manifest go; only once there is
// something to record, so a run that changes nothing leaves the folder as it was.
void ManifestJournal::Begin() {
    out_.open(file_, std::ios::binary | std::ios::trunc);
    out_ << "manifest " << manifest_sha256_ << '\n';
    for (const auto& [path, indexes] : blocks_) {
        out_ << "part " << path << '\n';
        for (std::int64_t index : indexes)
            out_ << "block " << index << ' ' << path << '\n';
    }
    for (const auto& [path, stamp] : installed_)
        out_ << "done " << stamp.size << ' ' << stamp.modified << ' ' << path << '\n';
}

void ManifestJournal::Append(const std::string& line) {
    if (!out_.is_open())
        Begin();
    out_ << line << '\n';
    out_.flush();
}

std::set<std::int64_t> ManifestJournal::VerifiedBlocks(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    const auto found = blocks_.find(path);
    return found == blocks_.end() ? std::set<std::int64_t>{} : found->second;
}

std::optional<FileStamp> ManifestJournal::Installed(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    const auto found = installed_.find(path);
    if (found == installed_.end())
        return std::nullopt;
    return found->second;
}

// Each line goes out before the record changes: the first line written writes the record
// kept so far, which must not yet hold it.
void ManifestJournal::PartStarted(const std::string& path) {
    const std::lock_guard lock(mutex_);
    Append("part " + path);
    blocks_.erase(path);
}

void ManifestJournal::BlockVerified(const std::string& path, std::int64_t index) {
    const std::lock_guard lock(mutex_);
    Append("block " + std::to_string(index) + " " + path);
    blocks_[path].insert(index);
}

void ManifestJournal::FileInstalled(const std::string& path, const FileStamp& stamp) {
    const std::lock_guard lock(mutex_);
    Append("done " + std::to_string(stamp.size) + " " + std::to_string(stamp.modified) + " " +
           path);
    blocks_.erase(path);
    installed_[path] = stamp;
}

void ManifestJournal::Finish() {
    const std::lock_guard lock(mutex_);
    out_.close();
    std::error_code ignored;
    fs::remove(file_, ignored);
}

}  // namespace launcher::update
