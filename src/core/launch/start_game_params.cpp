/*
 * Builds, encodes and decodes the fixed 764-byte game parameter record. Four tables pair each
 * field's byte offset with a member pointer, and encode and decode walk the same tables, so the
 * two directions stay symmetric. Encoding leaves bytes outside the listed offsets at zero, and
 * decoding ignores them. MakeStartGameParams fills the struct from the server, catalogue and
 * display values before encoding.
 */
#include "core/launch/start_game_params.hpp"

#include "core/launch/ansi_field.hpp"

namespace launcher::launch {

namespace {

struct TextField {
    std::size_t offset;
    std::size_t max;
    std::string TStartGameParams::*member;
};
// Both EncodeStartGameParams and DecodeStartGameParams walk this table, so an offset or length
// changed here changes both directions at once.
constexpr TextField kTextFields[] = {
    {0, 30, &TStartGameParams::ServerName},      {31, 30, &TStartGameParams::ServerAddress},
    {62, 100, &TStartGameParams::ServerKey},     {297, 50, &TStartGameParams::ResFolder},
    {634, 127, &TStartGameParams::ReservedText},
};

struct FlagField {
    std::size_t offset;
    bool TStartGameParams::*member;
};
// Each flag takes one byte, written as 1 or 0; decoding reads any nonzero byte as true.
constexpr FlagField kFlagFields[] = {
    {352, &TStartGameParams::FullScreen},   {353, &TStartGameParams::VerticalSync},
    {354, &TStartGameParams::Do3D},         {355, &TStartGameParams::EnabledMini},
    {364, &TStartGameParams::NewInterface}, {374, &TStartGameParams::AutoClientType},
};

struct ByteField {
    std::size_t offset;
    std::uint8_t TStartGameParams::*member;
};
// FixedValue and the other bytes are copied from the struct, so the default 9 reaches the record
// only when the caller leaves it unchanged.
constexpr ByteField kByteFields[] = {
    {372, &TStartGameParams::ClientType},
    {375, &TStartGameParams::FixedValue},
    {632, &TStartGameParams::AssistantKind},
};

struct NumberField {
    std::size_t offset;
    std::int32_t TStartGameParams::*member;
};
// Each number takes four bytes from its offset: ServerPort uses 348–351, ScreenWidth 356–359 and
// ScreenHeight 360–363. These fit around the flag bytes at 352–355 and 364. The byte order is the
// writer's and reader's.
constexpr NumberField kNumberFields[] = {
    {348, &TStartGameParams::ServerPort},
    {356, &TStartGameParams::ScreenWidth},
    {360, &TStartGameParams::ScreenHeight},
};

// The 16-bit marker at 196–197 lies outside every span the text tables list.
constexpr std::size_t kMarkerOffset = 196;

}  // namespace

TStartGameParams MakeStartGameParams(const CurrentServer& server,
                                     const CatalogueLaunchValues& catalogue,
                                     const DisplayValues& display) {
    TStartGameParams params;
    params.ServerName = server.Name;
    params.ServerAddress = server.IP;
    params.ServerKey = server.Key;
    params.ServerPort = server.Port;
    params.ResFolder = catalogue.ResFolder;
    // Example: "Data" becomes "Data\", "Data\" stays as it is, and empty becomes "\", so the field
    // is never empty.
    if (params.ResFolder.empty() || params.ResFolder.back() != '\\')
        params.ResFolder += '\\';
    params.EnabledMini = catalogue.EnabledMini;
    params.ClientType = catalogue.ClientType;
    params.AutoClientType = catalogue.AutoClientType;
    params.AssistantKind = catalogue.AssistantKind;
    params.FullScreen = display.FullScreen;
    params.VerticalSync = display.VerticalSync;
    params.Do3D = display.Do3D;
    params.ScreenWidth = display.ScreenWidth;
    params.ScreenHeight = display.ScreenHeight;
    params.NewInterface = display.NewInterface;
    return params;
}

Bytes EncodeStartGameParams(const TStartGameParams& params, std::string_view codepage) {
    // Starting from all zeros keeps every byte that no table names at zero.
    Bytes record(kStartGameParamsSize, 0);
    ByteWriter out(record);
    for (const TextField& f : kTextFields) {
        // PutAnsiField converts the text to the code page and writes at most f.max bytes from
        // f.offset.
        PutAnsiField(out, f.offset, f.max, params.*f.member, codepage);
    }
    for (const FlagField& f : kFlagFields)
        out.U8(f.offset, params.*f.member ? 1 : 0);
    for (const ByteField& f : kByteFields)
        out.U8(f.offset, params.*f.member);
    for (const NumberField& f : kNumberFields)
        out.I32(f.offset, params.*f.member);
    out.U16(kMarkerOffset, params.Marker);
    return record;
}

TStartGameParams DecodeStartGameParams(ByteView record, std::string_view codepage) {
    // The size is checked first, so none of the fixed-offset reads below can go past the record.
    if (record.size() != kStartGameParamsSize) {
        throw FormatError("a game parameter record has " + std::to_string(kStartGameParamsSize) +
                          " bytes, not " + std::to_string(record.size()));
    }
    const ByteReader in(record);
    TStartGameParams params;
    for (const TextField& f : kTextFields) {
        params.*f.member = ReadAnsiField(in, f.offset, f.max, codepage);
    }
    for (const FlagField& f : kFlagFields)
        params.*f.member = in.U8(f.offset) != 0;
    for (const ByteField& f : kByteFields)
        params.*f.member = in.U8(f.offset);
    for (const NumberField& f : kNumberFields)
        params.*f.member = in.I32(f.offset);
    // The marker is read back as stored and is not compared with kStartGameMarker, so a record
    // with another marker still decodes.
    params.Marker = in.U16(kMarkerOffset);
    return params;
}

}  // namespace launcher::launch
