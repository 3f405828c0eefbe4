// The settings file on arbitrary bytes: anyone can write to the temporary folder it lives in.
// Reading, then writing the launcher's keys and reading the result again must not fail.
#include <cstdint>
#include <string_view>

#include "core/settings/ini_document.hpp"
#include "core/settings/launcher_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher::settings;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniDocument document(text, "CP936");
    SettingsValues values;
    ReadSettings(document, values);
    values.account = "玩家";
    WriteSettings(document, values);
    SettingsValues again;
    ReadSettings(IniDocument(document.AnsiText(), "CP936"), again);
    if (again.account != values.account || again.CurServerID != values.CurServerID) __builtin_trap();
    return 0;
}
