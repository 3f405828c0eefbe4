#pragma once
// The signatures published beside the catalogue's documents, judged by the launcher's own
// release policy for the keys given, and what else a launcher with those keys refuses in the
// signed documents (update items, its own update, packages without sha256 and size). Expiry is
// reported with or without keys: an expired signature locks players of a keyed launcher out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check_report.hpp"
#include "core/catalogue/server_info.hpp"
#include "core/trust/release_policy.hpp"

namespace launcherctl {

class PublishedSignatures {
  public:
    PublishedSignatures(std::vector<launcher::trust::PublicKey> keys, CheckReport& report);

    bool Keyed() const { return policy_.Required(); }

    // Whether a launcher with the keys accepts `body`, fetched from `url`, with `signature`
    // (nothing when it could not be fetched; `failure` says why). Records why not: an error, or
    // a warning when the launcher has other addresses to try (not `required`). Without keys
    // every document is accepted and only the expiry of a signature found is reported.
    bool Accepts(const std::string& url, const std::string& body,
                 const std::optional<std::string>& signature, const std::string& failure,
                 bool required);

    // The accepted mod information from `url`: each enabled update item and the launcher's own
    // update must name the sha256 and size a keyed launcher checks them by.
    void CheckModinfoRecords(const std::string& url, const launcher::catalogue::TServerInfo& info);
    // The accepted version document: each package it names needs its sha256 and size.
    void CheckVersionDocument(const std::string& url, const std::string& body);

    // Whether a keyed launcher stops the transfer of a file of `size` bytes (fetched, or as its
    // server announces it) at the signed size; records it. False where no size was signed
    // (refused before the transfer).
    bool RefusesSize(const std::string& url, std::int64_t size, std::int64_t signed_size);
    // A file fetched whole: a keyed launcher keeps it only when its sha256 is the signed one.
    // Nothing where none was signed (refused before).
    void CheckDigest(const std::string& url, const std::optional<std::string>& sha256,
                     const std::string& signed_sha256);

  private:
    void ReportExpiry(const std::string& url, const launcher::trust::SignedClaims& claims);

    launcher::trust::ReleasePolicy policy_;
    CheckReport& report_;
    std::int64_t now_;
};

}  // namespace launcherctl
