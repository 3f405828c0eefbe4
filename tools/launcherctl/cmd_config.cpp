// pack and inspect: the configuration appended to a launcher file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/config/appended_config.hpp"

namespace launcherctl {

namespace {

using launcher::FormatError;
using launcher::config::ConfigKeys;
using launcher::config::RecordNumberField;
using launcher::config::RecordTextField;
using launcher::config::TExecutableStructure;

const RecordTextField* FindTextField(const std::string& name) {
    for (const auto& field : launcher::config::RecordTextFields()) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

std::int32_t ReadNumber(const std::string& key, const nlohmann::json& value) {
    if (!value.is_number_integer() || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw FormatError(key + " must be a 32-bit integer");
    }
    return value.get<std::int32_t>();
}

// The skin fields are not accepted here: pack points them at the skin it appends.
TExecutableStructure RecordFromJson(const std::string& json_text) {
    const auto json = nlohmann::json::parse(json_text, nullptr, false);
    if (!json.is_object())
        throw FormatError("the configuration is not a JSON object");
    TExecutableStructure record;
    for (const auto& [key, value] : json.items()) {
        if (const RecordTextField* field = FindTextField(key)) {
            if (!value.is_string())
                throw FormatError(key + " must be a string");
            record.*field->member = value.get<std::string>();
        } else if (key == "nGMNum") {
            record.nGMNum = ReadNumber(key, value);
        } else if (key == "nGMChannel") {
            record.nGMChannel = ReadNumber(key, value);
        } else {
            throw FormatError("unknown configuration key \"" + key + "\"");
        }
    }
    return record;
}

void WriteFile(const std::string& path, const std::string& head, launcher::ByteView tail) {
    launcher::ReplaceFile(path, {head, std::string_view(reinterpret_cast<const char*>(tail.data()),
                                                        tail.size())});
}

int Pack(const Args& args) {
    const std::string base_path = args.RequireOption("launcher");
    const std::string out_path = args.RequireOption("output");
    const std::string base = ReadFile(base_path);
    const TExecutableStructure record = RecordFromJson(ReadFile(args.RequireOption("config")));
    const std::string skin = args.Option("skin") ? ReadFile(args.RequireOption("skin")) : "";
    const ConfigKeys keys = ConfigKeys::FromProfile(args.Profile());
    const launcher::Bytes area = launcher::config::BuildConfigArea(
        record, launcher::ToBytes(skin), static_cast<std::int64_t>(base.size()), keys);
    WriteFile(out_path, base, area);
    std::filesystem::permissions(out_path, std::filesystem::status(base_path).permissions());
    std::cout << "packed " << out_path << " (" << base.size() + area.size() << " bytes)\n";
    return 0;
}

int Inspect(const Args& args) {
    const launcher::config::DiskFileBytes file(args.Positional(0, "FILE"));
    const ConfigKeys keys = ConfigKeys::FromProfile(args.Profile());
    const TExecutableStructure record = launcher::config::ReadExecutableStructure(file, keys);
    nlohmann::ordered_json out;
    for (const RecordTextField& field : launcher::config::RecordTextFields()) {
        out[std::string(field.name)] = record.*field.member;
    }
    for (const RecordNumberField& field : launcher::config::RecordNumberFields()) {
        out[std::string(field.name)] = record.*field.member;
    }
    out["TailLength"] = launcher::config::FindConfigTail(file);
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

const bool registered =
    RegisterCommand({"pack", "--launcher BIN --config CONFIG.json [--skin FILE] -o OUT", Pack}) &&
    RegisterCommand({"inspect", "FILE", Inspect});

}  // namespace

}  // namespace launcherctl
