/*
 * Parses the mod information document, plain or disguised, and copies its top-level values and its
 * first mod into TModinfo. Both InitModinfo and TServerInfo go through ParseModinfoDocument and
 * then InitModinfoDocument. InitModinfoDocument reads every value with the lenient json_fields
 * rules.
 */
#include "core/catalogue/modinfo.hpp"

#include "core/catalogue/json_fields.hpp"
#include "core/catalogue/substitution.hpp"
#include "core/common/error.hpp"

namespace launcher::catalogue {

namespace {

TModDateItem ReadMod(const Json& mod) {
    return TModDateItem{
        .id = ReadText(mod, "id"),
        .name = ReadText(mod, "name"),
        .logo = ReadText(mod, "logo"),
        .srvlist = ReadText(mod, "srvlist"),
        .operid = ReadText(mod, "operid"),
        .winURL = ReadText(mod, "winURL"),
        .winMirrors = ReadMirrorEntries(FindMember(mod, "winMirrors")),
        .noticeURL = ReadText(mod, "noticeURL"),
        .homeURL = ReadText(mod, "homeURL"),
        .helpURL = ReadText(mod, "helpURL"),
    };
}

}  // namespace

std::optional<Json> ParseModinfoDocument(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // Plain JSON is tried first. The text goes through SubstitutionDecode and is parsed again only
    // when that fails, so a plain document is never altered by decoding.
    auto document = ParseJson(text);
    if (!document)
        document = ParseJson(SubstitutionDecode(text));
    return document;
}

bool TModinfo::InitModinfo(std::string_view text) {
    const auto document = ParseModinfoDocument(text);
    if (!document)
        return false;
    InitModinfoDocument(*document);
    return true;
}

void TModinfo::InitModinfoDocument(const Json& document) {
    resURL = ReadText(document, "resURL");
    resVer = ReadText(document, "resVer");
    refer = ReadText(document, "refer");
    urlsuffix = ReadInt32(document, "urlsuffix");
    currVersion = ReadInt32(document, "currVersion");
    reviewVersion = ReadInt32(document, "reviewVersion");

    // The top-level fields are assigned before the "modData" checks. A throw here therefore leaves
    // them changed while ModeItemAray keeps its earlier mod.
    const Json* mods = FindMember(document, "modData");
    if (!mods)
        throw FormatError("the mod information has no \"modData\"");
    if (!mods->is_array())
        throw FormatError("\"modData\" of the mod information is not an array");
    if (!mods->empty())
        ModeItemAray = ReadMod(mods->front());
}

}  // namespace launcher::catalogue
