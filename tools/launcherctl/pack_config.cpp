/*
 * Turns the operator's JSON configuration into the launcher record. Text keys are matched by name
 * against the record's text-field table and written through its member pointers, and the two
 * numeric keys are read separately. Any other key is an error that suggests the nearest known key.
 * Next, the two names are checked, and the whole record is encoded to prove each text fits the
 * codepage and its field. Only after all of this succeeds are local-mode and non-HTTP address
 * findings added to the report. Every FormatError raised while reading is re-thrown prefixed with
 * the file's name.
 */
#include "pack_config.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/app/catalogue_retrieval.hpp"
#include "core/common/address.hpp"
#include "core/common/error.hpp"
#include "core/launch/client_location.hpp"
#include "core/text/nearest_name.hpp"

namespace launcherctl {

namespace {

using launcher::FormatError;
using launcher::app::IsLocalMode;
using launcher::config::RecordTextField;
using launcher::config::TExecutableStructure;

// A linear search that returns null when the key names no text field, leaving RecordFromJson to
// try the numeric keys.
const RecordTextField* FindTextField(const std::string& name) {
    for (const auto& field : launcher::config::RecordTextFields()) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// The channel names the client folder ("GameClient3") and its registry value ("Path3"), the
// operator number goes to the game and the account service: a negative one names nothing.
std::int32_t ReadNumber(const std::string& key, const nlohmann::json& value) {
    // Floats such as 1.0, strings and booleans fail is_number_integer, and so does any value
    // outside 0..INT32_MAX.
    if (!value.is_number_integer() || value < 0 ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw FormatError(key + " must be a whole number from 0 to " +
                          std::to_string(std::numeric_limits<std::int32_t>::max()));
    }
    return value.get<std::int32_t>();
}

std::string UnknownKey(const std::string& key) {
    // The candidates are every key RecordFromJson accepts: the two numbers plus the text-field
    // names.
    std::vector<std::string> known{"nGMNum", "nGMChannel"};
    for (const auto& field : launcher::config::RecordTextFields())
        known.emplace_back(field.name);
    const std::string nearest =
        launcher::text::NearestName(key, known, {.length_per_edit = 3, .ignore_case = true})
            .value_or("");
    return "unknown configuration key \"" + key + "\"" +
           (nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)");
}

nlohmann::json ParseObject(const std::string& json_text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(json_text);
    } catch (const nlohmann::json::parse_error& e) {
        // what() starts with "[json.exception.parse_error.101] "; the rest names line and column.
        const std::string what = e.what();
        // When "] " is absent, the whole message is kept.
        const std::size_t start = what.find("] ");
        throw FormatError("the configuration is not valid JSON: " +
                          (start == std::string::npos ? what : what.substr(start + 2)));
    }
    // An array, string or number at the top level is rejected.
    if (!json.is_object())
        throw FormatError("the configuration is not a JSON object");
    return json;
}

// The skin fields are not accepted here: pack points them at the skin it appends.
TExecutableStructure RecordFromJson(const nlohmann::json& json) {
    TExecutableStructure record;
    // nlohmann::json keeps object keys sorted, so the first bad key reported is the alphabetically
    // first one. Keys left out keep the record's default values.
    for (const auto& [key, value] : json.items()) {
        if (const RecordTextField* field = FindTextField(key)) {
            if (!value.is_string())
                throw FormatError(key + " must be a string");
            // field->member is a pointer to the record's string member, so one branch serves every
            // text field.
            record.*field->member = value.get<std::string>();
        } else if (key == "nGMNum") {
            record.nGMNum = ReadNumber(key, value);
        } else if (key == "nGMChannel") {
            record.nGMChannel = ReadNumber(key, value);
        } else {
            throw FormatError(UnknownKey(key));
        }
    }
    return record;
}

// Title names the instance lock and the settings file; sAppName names the launcher's copy in
// the game client folder and its desktop shortcut. Empty, they give hidden files like "/tmp/.ini".
void CheckNames(const TExecutableStructure& record) {
    // The checks run in this order, so an empty name is reported before a separator or Game.exe
    // clash.
    if (record.Title.empty())
        throw FormatError(
            "Title is empty: the launcher needs a title (its window, its settings "
            "file and its single-instance lock are named after it)");
    if (record.sAppName.empty())
        throw FormatError(
            "sAppName is empty: the launcher needs the file name of its copy in the "
            "game client folder and of its desktop shortcut");
    if (!launcher::launch::IsPlainFileName(record.sAppName))
        throw FormatError("sAppName \"" + record.sAppName +
                          "\" is no plain file name (it holds a folder separator)");
    if (launcher::launch::WouldReplaceGameExe(record.sAppName))
        throw FormatError("sAppName \"" + record.sAppName +
                          "\" would make the launcher's copy in the game client folder "
                          "overwrite the game client's Game.exe; choose another name");
}

// The catalogue addresses are fetched over HTTP or HTTPS only.
void CheckAddresses(const TExecutableStructure& record, const std::string& name,
                    CheckReport& findings) {
    // Pointers, not copies, let the loop tell ServerListURL apart by address.
    const std::pair<const char*, const std::string*> addresses[] = {
        {"ServerListURL", &record.ServerListURL},
        {"ServerListURL2", &record.ServerListURL2},
        {"ServerListURL3", &record.ServerListURL3}};
    for (const auto& [key, address] : addresses) {
        // Empty addresses are skipped. A local-mode ServerListURL is skipped too, because
        // ReadPackConfig already warns about it.
        if (address->empty() || (address == &record.ServerListURL && IsLocalMode(*address)))
            continue;
        // A bad scheme is only a finding, not an error, so packing still succeeds.
        if (!launcher::HasAddressScheme(*address, {"http", "https"}))
            findings.Warn(name + ": " + key, "\"" + *address +
                                                 "\" is not an http:// or https:// address: the "
                                                 "launcher cannot fetch the catalogue from it");
    }
}

}  // namespace

TExecutableStructure ReadPackConfig(const std::string& json_text, const std::string& name,
                                    std::string_view codepage, CheckReport& findings) {
    TExecutableStructure record;
    try {
        record = RecordFromJson(ParseObject(json_text));
        CheckNames(record);
        // The encoded bytes are discarded. The call is made only for the FormatError it throws
        // when a text does not fit.
        launcher::config::EncodeExecutableStructure(record, codepage);  // every text fits
    } catch (const FormatError& error) {
        // Only FormatError gains the file name; other exceptions pass unchanged.
        throw FormatError(name + ": " + error.what());
    }
    // This is reached only after the record was read and checked, so a file that fails adds no
    // findings.
    if (IsLocalMode(record.ServerListURL)) {
        findings.Warn(name + ": ServerListURL",
                      std::string(record.ServerListURL.empty() ? "is empty" : "is \"local\"") +
                          ": the launcher will run in local mode, listing fixed local test "
                          "servers instead of fetching a catalogue");
    }
    CheckAddresses(record, name, findings);
    return record;
}

}  // namespace launcherctl
