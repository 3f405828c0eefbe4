#pragma once
// `TStartGameParams`: the 764-byte record the game client receives, enciphered, as its only
// argument. Every byte that no field sets is zero.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::launch {

inline constexpr std::size_t kStartGameParamsSize = 764;
inline constexpr std::uint16_t kStartGameMarker = 0x4201;
inline constexpr std::uint8_t kStartGameFixedValue = 9;

struct TStartGameParams {
    std::string ServerName;     // up to 30 ANSI bytes
    std::string ServerAddress;  // up to 30
    std::string ServerKey;      // up to 100
    std::uint16_t Marker = kStartGameMarker;
    std::string ResFolder;  // up to 50, with its trailing backslash
    std::int32_t ServerPort = 0;
    bool FullScreen = false;
    bool VerticalSync = false;
    bool Do3D = false;
    bool EnabledMini = false;
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    bool NewInterface = false;
    std::uint8_t ClientType = 0;
    bool AutoClientType = false;
    std::uint8_t FixedValue = kStartGameFixedValue;
    std::uint8_t AssistantKind = 0;
    std::string ReservedText;  // up to 127; always empty when the launcher writes it

    bool operator==(const TStartGameParams&) const = default;
};

// The server of the last connection attempt.
struct CurrentServer {
    std::string Name;
    std::string IP;
    std::string Key;
    std::int32_t Port = 0;
};

// The catalogue's values that the record carries.
struct CatalogueLaunchValues {
    std::string ResFolder;
    bool EnabledMini = false;
    std::uint8_t ClientType = 0;
    bool AutoClientType = true;
    std::uint8_t AssistantKind = 0;
};

// The player's display settings.
struct DisplayValues {
    bool FullScreen = false;
    bool VerticalSync = false;
    bool Do3D = false;
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    bool NewInterface = false;
};

// The record's fields as the game start fills them: the resource folder gets a trailing
// backslash when it has none.
TStartGameParams MakeStartGameParams(const CurrentServer& server,
                                     const CatalogueLaunchValues& catalogue,
                                     const DisplayValues& display);

// Texts longer than their fields are cut to the whole characters that fit.
Bytes EncodeStartGameParams(const TStartGameParams& params, std::string_view codepage);
// Throws FormatError when the record is not 764 bytes.
TStartGameParams DecodeStartGameParams(ByteView record, std::string_view codepage);

}  // namespace launcher::launch
