/*
 * Declares CurlPackageServices, the update core's PackageServices built on Http, together with
 * UnpackForUpdate, which the tool services also use for their archives.
 */
#pragma once
// The package pipeline's services over libcurl, libarchive and the version-resource reader.

#include <memory>
#include <string>

#include "core/update/package_services.hpp"
#include "core/update/rate_limit.hpp"
#include "platform/http/http.hpp"

namespace launcher::platform {

// Unpacks with libarchive and reports in the update core's terms.
update::UnpackOutcome UnpackForUpdate(const std::filesystem::path& archive,
                                      const std::filesystem::path& folder,
                                      const std::string& zip_codepage,
                                      const update::UnpackProgressFn& progress,
                                      const std::atomic<bool>* cancel);

// Each call builds a fresh Http from options_ and limit_, so one instance can serve calls from
// several threads, each with its own connection pool.
class CurlPackageServices : public update::PackageServices {
  public:
    // `zip_codepage`: the profile's ANSI code page, for ZIP names without the UTF-8 flag.
    // `limit`, when given, paces every body received: the player's bandwidth limit.
    explicit CurlPackageServices(std::string zip_codepage, HttpOptions options = {},
                                 std::shared_ptr<update::RateLimit> limit = nullptr);

    // Resumes from the file's current length. It returns kCutShort when a 2xx answer broke off, so
    // a later pass can continue.
    update::TransferOutcome Transfer(const std::string& url, const std::filesystem::path& file,
                                     const update::TransferProgressFn& progress,
                                     const std::atomic<bool>& cancel,
                                     std::int64_t max_bytes) override;
    // Extracts while downloading. The staged unpack is absent when the stream produced none.
    update::StreamedTransfer TransferUnpacking(const std::string& url,
                                               const std::filesystem::path& file,
                                               const std::filesystem::path& folder,
                                               const update::TransferProgressFn& progress,
                                               const std::atomic<bool>& cancel,
                                               std::int64_t max_bytes) override;
    // Fails unless the server answers 206 with exactly the requested Content-Range and delivers
    // all of its bytes.
    update::TransferOutcome FetchRange(const std::string& url, std::int64_t first,
                                       std::int64_t length, const update::RangeSink& sink,
                                       const std::atomic<bool>& cancel) override;
    // Returns nothing on any failed result, and the error text is dropped.
    std::optional<std::string> FetchText(const std::string& url,
                                         const std::atomic<bool>& cancel) override;
    update::UnpackOutcome Unpack(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder,
                                 const update::UnpackProgressFn& progress,
                                 const std::atomic<bool>& cancel) override;
    // Returns an empty text for files that are neither ELF nor PE programs.
    std::string Describe(const std::filesystem::path& program) override;

  private:
    // Returns a modified copy of options_, which itself is never changed, so the method stays
    // const.
    HttpOptions WithCancel(const std::atomic<bool>& cancel) const;

    std::string zip_codepage_;
    HttpOptions options_;
    // The limit is shared, so pacing lambdas can keep it alive beyond a single call.
    std::shared_ptr<update::RateLimit> limit_;
};

}  // namespace launcher::platform
