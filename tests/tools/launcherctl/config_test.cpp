// Runs the real launcherctl for pack, inspect, cipher and env write.
#include <gtest/gtest.h>

#include "compiled_skin.hpp"
#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/common/bytes.hpp"
#include "core/config/blowfish.hpp"
#include "core/config/xxtea.hpp"
#include "core/profile/profile.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::Bytes;

using launcherctl_test::ShellQuote;
using launcherctl_test::ToolRun;

// Unlike the command-line fixture, Temp returns a path and the callers ShellQuote it; Launcherctl
// also takes text to give the tool on standard input.
class LauncherctlConfig : public testing::Test {
  protected:
    fs::path Temp(const std::string& name) const { return folder_ / name; }
    ToolRun Launcherctl(const std::string& arguments, const std::string& input = "") const {
        return launcherctl_test::RunLauncherctlIn(folder_.path(), arguments, input);
    }

    launcher::testing::ScratchFolder folder_{"launcherctl_config"};
};

void Write(const fs::path& path, const std::string& data) {
    launcherctl_test::WriteFile(path, data);
}
std::string Read(const fs::path& path) {
    return launcherctl_test::ReadFile(path);
}

// Reads a key the embedded profile must hold, so the library calls here use the same secrets as
// the tool.
std::string Profile(const char* section, const char* key) {
    return launcher::profile::Profile::Embedded().Require(section, key);
}

// A PE-like base: "MZ", PE header offset 256 at 0x3C, "PE\0\0" at 256, empty certificate entry.
std::string PeBase() {
    // 1000 bytes of 0x90 filler; pack appends the skin directly after them, which is why the test
    // expects SkinOffset 1000.
    std::string base(1000, '\x90');
    base.replace(0, 2, "MZ");
    base.replace(0x3C, 4, std::string("\x00\x01\x00\x00", 4));
    base.replace(256, 4, std::string("PE\0\0", 4));
    // An all-zero certificate entry, offset 0 and size 0, stands for an unsigned file.
    base.replace(408, 8, std::string(8, '\0'));
    return base;
}

// Appends a gap and a certificate table and points the certificate entry (408/412) at it.
std::string Sign(std::string file, std::size_t gap, std::uint32_t cert_size) {
    // With a packed file of N bytes, gap 7 and size 64, the entry becomes offset N+7 and size 64,
    // and the file grows to N+71 bytes.
    file.append(gap, '\0');
    Bytes entry(8);
    launcher::ByteWriter writer(entry);
    writer.U32(0, static_cast<std::uint32_t>(file.size()));
    writer.U32(4, cert_size);
    file.replace(408, 8, launcher::ToString(entry));
    return file.append(cert_size, '\xCE');
}

// Covers a 255-character URL, a 103-character SignKey, 2147483647 as the largest 32-bit signed
// value and Chinese text in two fields.
const nlohmann::json kConfig = {
    {"Header", "head"},
    {"Title", "热血传奇"},
    {"ServerListURL", "http://127.0.0.1:8080/srvlist.json"},
    {"ServerListURL2", "http://127.0.0.1:8081/srvlist.json"},
    {"ServerListURL3", std::string(255, 'u')},
    {"sAppName", "热血传奇登录器"},
    {"sHomePage", "http://127.0.0.1/"},
    {"sConfigAddress", "cfg"},
    {"sGameAddress", "http://127.0.0.1:8080/mods"},
    {"SignKey", std::string(103, 'k')},
    {"nGMNum", 2468},
    {"nGMChannel", 2147483647},
};

TEST_F(LauncherctlConfig, PackedRecordReadsBackForUnsignedAndSignedFiles) {
    const std::string skin = launcherctl_test::CompiledSkin();
    Write(Temp("base"), PeBase());
    Write(Temp("config.json"), kConfig.dump());
    Write(Temp("skin"), skin);
    const ToolRun pack =
        Launcherctl("pack --force --launcher " + ShellQuote(Temp("base")) + " --config " +
                    ShellQuote(Temp("config.json")) + " --skin " + ShellQuote(Temp("skin")) +
                    " -o " + ShellQuote(Temp("packed")));
    ASSERT_EQ(pack.status, 0) << pack.err;
    const std::string packed = Read(Temp("packed"));
    // The skin sits verbatim right after the 1000-byte base.
    EXPECT_EQ(packed.substr(1000, skin.size()), skin);

    for (const int gap : {-1, 0, 7}) {  // -1: unsigned
        Write(Temp("launcher"), gap < 0 ? packed : Sign(packed, static_cast<std::size_t>(gap), 64));
        const ToolRun inspect = Launcherctl("inspect " + ShellQuote(Temp("launcher")));
        ASSERT_EQ(inspect.status, 0) << inspect.err;
        nlohmann::json expected = kConfig;
        expected["SkinOffset"] = 1000;
        expected["SkinSize"] = skin.size();
        // Everything after the record counts as tail: 0 when unsigned, 7+64 = 71 for gap 7.
        expected["TailLength"] = gap < 0 ? 0 : gap + 64;
        expected["ReleaseKeys"] = nlohmann::json::array();
        // Comparing the whole JSON makes any field added, missing or changed fail.
        EXPECT_EQ(nlohmann::json::parse(inspect.out), expected) << gap;
    }
}

// Refused are a PE with no record, a file that does not exist and a missing argument.
TEST_F(LauncherctlConfig, InspectRefusesFilesWithoutAConfiguration) {
    Write(Temp("base"), PeBase());
    const ToolRun unconfigured = Launcherctl("inspect " + ShellQuote(Temp("base")));
    EXPECT_NE(unconfigured.status, 0);
    EXPECT_NE(unconfigured.err.find("not a configured launcher"), std::string::npos);
    EXPECT_NE(Launcherctl("inspect " + ShellQuote(Temp("missing"))).status, 0);
    EXPECT_NE(Launcherctl("inspect").status, 0);
}

TEST_F(LauncherctlConfig, CipherCommandsAgreeWithTheCodec) {
    const std::string password = Profile("blowfish", "skin_password");
    const std::string text = "服务器 key-1";
    const ToolRun encrypted =
        Launcherctl("cipher encrypt-string --password skin_password", text + "\n");
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    // The trailing newline the tool prints is cut off before decrypting.
    EXPECT_EQ(launcher::config::DecryptString(encrypted.out.substr(0, encrypted.out.size() - 1),
                                              password),
              text);
    const ToolRun decrypted = Launcherctl("cipher decrypt-string --password skin_password",
                                          launcher::config::EncryptString(text, password) + "\r\n");
    EXPECT_EQ(decrypted.out, text + "\n");

    // The length 21 is given because the text holds a NUL, which would otherwise end the literal.
    const std::string binary("\x00\xff\x10 stream of bytes\x01", 21);
    const ToolRun stream = Launcherctl("cipher encrypt-stream --password skin_password", binary);
    EXPECT_EQ(launcher::ToString(
                  launcher::config::DecryptStream(launcher::ToBytes(stream.out), password)),
              binary);
    const Bytes cipher = launcher::config::EncryptStream(launcher::ToBytes(binary), password);
    EXPECT_EQ(
        Launcherctl("cipher decrypt-stream --password skin_password", launcher::ToString(cipher))
            .out,
        binary);

    // Fail: an unknown password name, no --password at all, and text that cannot be decrypted.
    for (const char* bad : {"cipher encrypt-string --password no_such_key", "cipher encrypt-string",
                            "cipher decrypt-string --password skin_password"}) {
        EXPECT_NE(Launcherctl(bad, "%%% not base64").status, 0) << bad;
    }
}

TEST_F(LauncherctlConfig, EnvWriteEnciphersTheJsonText) {
    const std::string json = R"({"modlist":"http://127.0.0.1/","title":"热血"})";
    ASSERT_EQ(Launcherctl("env write " + ShellQuote(Temp("env.json")), json).status, 0);
    const Bytes cipher = launcher::config::XxteaEncrypt(
        launcher::ToBytes(json), launcher::ToBytes(Profile("envjson", "key")));
    // The file is a fixed prefix followed by the raw XXTEA ciphertext of the JSON bytes under the
    // envjson key.
    EXPECT_EQ(Read(Temp("env.json")), "4meJnPyl" + launcher::ToString(cipher));
    EXPECT_NE(Launcherctl("env write " + ShellQuote(Temp("env2.json")), "{not json").status, 0);
    // Invalid JSON is refused before any file is created.
    EXPECT_FALSE(fs::exists(Temp("env2.json")));
}

}  // namespace
