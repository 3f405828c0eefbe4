/*
 * Writes one ScriptPlan as either a Windows batch script or a POSIX shell script, and screens the
 * names allowed into them. The batch script deletes the old files and moves the new ones through
 * retry loops that repeat until each target is gone, then starts the program and deletes itself.
 * The shell script waits for the old process, places each file through a checked rename, and
 * starts the old launcher instead when any placement failed. Neither script removes the extraction
 * folder when it is the temp folder itself.
 */
#include "core/update/self_update_script.hpp"

#include <algorithm>

#include "core/text/encoding.hpp"

namespace launcher::update {

namespace {

// Characters that a shell or cmd.exe would read as more than a file name, plus the separators.
constexpr std::string_view kRefused = "\"'`$&|;<>()^%!*?[]{}~#/\\:";

// Lets "/tmp/" and "/tmp" compare equal in RemovesFolder.
std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.remove_suffix(1);
    return path;
}

// True only for a non-empty folder other than the temp folder, so the temp folder itself is never
// removed wholesale.
bool RemovesFolder(const ScriptPlan& plan, std::string_view temp_folder) {
    return !plan.remove_folder.empty() &&
           WithoutTrailingSeparators(plan.remove_folder) != WithoutTrailingSeparators(temp_folder);
}

// A retried command: the label, the command, and the jump back while `target` still exists.
void RetryLines(std::string& out, const std::string& label, const std::string& command,
                const std::string& target) {
    out += ":" + label + "\r\n";
    out += command + "\r\n";
    // The jump repeats the command until the target is gone, so a del of a launcher that is still
    // running keeps retrying until it has exited.
    out += "if exist \"" + target + "\" goto " + label + "\r\n";
}

// One value in single quotes, which the shell takes literally.
std::string Quoted(std::string_view value) {
    // An embedded quote closes the string, adds an escaped quote and reopens it, so a'b becomes
    // 'a'\''b'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The arguments to place are source, destination, mode and sha256. It sets mode 755 when the mode
// is x or the destination was already executable, and 644 otherwise. Any failed step removes the
// partial file and sets ok to 0, which later selects the old launcher.
const char kShellHelpers[] =
    "ok=1\n"
    "# The new file lands beside its destination first, so the rename replaces it at once;\n"
    "# there it is checked once more, so a file changed since the launcher checked it is never\n"
    "# put in place.\n"
    "place() {\n"
    "    part=\"$2.new$$\"\n"
    "    if mkdir -p \"$(dirname \"$2\")\" && mv -f \"$1\" \"$part\" &&\n"
    "       { [ -z \"$4\" ] || [ \"$(sha256sum < \"$part\" | cut -c1-64)\" = \"$4\" ]; } &&\n"
    "       { if [ \"$3\" = x ] || [ -x \"$2\" ]; then chmod 755 \"$part\"; "
    "else chmod 644 \"$part\"; fi; } &&\n"
    "       mv -f \"$part\" \"$2\"; then\n"
    "        return 0\n"
    "    fi\n"
    "    rm -f \"$part\"\n"
    "    ok=0\n"
    "}\n";

}  // namespace

bool IsSafeScriptName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL are refused alongside kRefused. Bytes from 0x80 upward pass, so
        // UTF-8 names are allowed.
        return byte < 0x20 || byte == 0x7f || kRefused.find(c) != std::string_view::npos;
    });
}

// Splits on '/' and checks every part. "a/b.dll" passes, while "../x", "/x", "a//b" and "a/" fail
// on a ".." or empty part.
bool IsSafePackageEntry(std::string_view entry) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = entry.find('/', start);
        if (!IsSafeScriptName(entry.substr(start, end - start)))
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::string BatchScript(const ScriptPlan& plan, std::string_view temp_folder,
                        std::string_view codepage) {
    std::string out;
    if (!plan.running.empty())
        RetryLines(out, "DelMySelf", "del \"" + plan.running + "\"", plan.running);
    if (!plan.old_launcher.empty())
        RetryLines(out, "DelMyOldExe", "del \"" + plan.old_launcher + "\"", plan.old_launcher);
    // Every destination is deleted before any move, so move never meets an existing file.
    for (std::size_t i = 0; i < plan.destinations.size(); ++i) {
        const std::string& dest = plan.destinations[i];
        RetryLines(out, "DeleteDest" + std::to_string(i), "del \"" + dest + "\"", dest);
    }
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        const std::string& source = plan.sources[i];
        const std::string dest = i < plan.destinations.size() ? plan.destinations[i] : "";
        RetryLines(out, "moveFile" + std::to_string(i), "move \"" + source + "\" \"" + dest + "\"",
                   source);
    }
    if (RemovesFolder(plan, temp_folder))
        out += "rd/s/q \"" + plan.remove_folder + "\"\r\n";
    out += "\"" + plan.start + "\"\r\n";
    // %0 is the script's own path, so it deletes itself last.
    out += "del %0\r\n";
    // The text is built as UTF-8 and converted to the code page cmd.exe reads the file in.
    return text::Utf8ToAnsi(out, codepage);
}

std::string ShellScript(const ScriptPlan& plan, std::string_view temp_folder, long old_pid,
                        std::string_view working_folder) {
    std::string out = "#!/bin/sh\n";
    out += "# Puts the new launcher in place once the old one has ended, then starts it.\n";
    out += "cd " + Quoted(working_folder) + " || exit 1\n";
    out += "n=0\n";
    // Polls every 0.1 s for at most 300 rounds, about 30 seconds, and then proceeds whether or not
    // the old process has ended.
    out += "while kill -0 " + std::to_string(old_pid) + " 2>/dev/null && [ \"$n\" -lt 300 ]; do\n";
    out += "    sleep 0.1\n    n=$((n + 1))\ndone\n";
    out += kShellHelpers;
    // Only paired entries are placed; any extra sources or destinations are ignored.
    const std::size_t count = std::min(plan.sources.size(), plan.destinations.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& dest = plan.destinations[i];
        const std::string sha256 = i < plan.sha256.size() ? plan.sha256[i] : "";
        // The program to start gets mode x, so it is executable even when its destination did not
        // exist before.
        out += "place " + Quoted(plan.sources[i]) + " " + Quoted(dest) + " " +
               (dest == plan.start ? "x" : "-") + " " + Quoted(sha256) + "\n";
    }
    const bool old_is_replaced = std::find(plan.destinations.begin(), plan.destinations.end(),
                                           plan.old_launcher) != plan.destinations.end();
    // The old launcher is removed only after every placement succeeded, and only when it is
    // neither the program to start nor a destination that place has already replaced.
    if (!plan.old_launcher.empty() && plan.old_launcher != plan.start && !old_is_replaced)
        out += "[ \"$ok\" = 1 ] && rm -f " + Quoted(plan.old_launcher) + "\n";
    if (RemovesFolder(plan, temp_folder))
        out += "rm -rf " + Quoted(plan.remove_folder) + "\n";
    // When a file could not be placed, the old launcher is still whole: start that one.
    out += "if [ \"$ok\" = 1 ]; then program=" + Quoted(plan.start) +
           "; else program=" + Quoted(plan.old_launcher) + "; fi\n";
    // setsid detaches the launcher from this script's session, nice -n 10 lowers its priority, and
    // its standard input comes from /dev/null.
    out += "setsid nice -n 10 \"$program\" </dev/null &\n";
    out += "rm -f \"$0\"\n";
    return out;
}

}  // namespace launcher::update
