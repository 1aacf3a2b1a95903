/*
 * Turns the last drawn frame into a PNG file and chooses where such files go. Capture pulls pixels
 * through the frame reader installed by the backend, then passes them to WritePng, which encodes
 * in memory and replaces the target by renaming a finished temporary file. Both steps check that
 * the buffer size matches the dimensions. The folder and file name helpers are separate, so a
 * caller can combine them or pass Capture a path of its own.
 */
#include "engine/Screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Prefs.h"
#include "engine/render/Png.h"

namespace vorn {
namespace {

Screenshot::FrameReader& Reader() {
    static Screenshot::FrameReader reader;
    return reader;
}

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives an empty path, which callers detect with empty().
    return home && *home ? std::filesystem::path(home) : std::filesystem::path();
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: "$HOME/..." or an absolute path, in quotes.
std::filesystem::path XdgPicturesDir() {
    std::filesystem::path config;
    // A relative XDG_CONFIG_HOME is ignored and the lookup falls back to .config in the home
    // folder.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        config = x;
    else if (!Home().empty())
        config = Home() / ".config";
    else
        return {};
    // A missing file leaves the stream failed, so the loop never runs and the result is empty.
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("XDG_PICTURES_DIR=")) continue;
        // 17 is the length of the prefix "XDG_PICTURES_DIR=".
        std::string v = line.substr(17);
        // The size test comes first because a single quote character would pass as both the
        // opening and the closing one.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') return {};
        v = v.substr(1, v.size() - 2);
        std::filesystem::path p;
        if (v.starts_with("$HOME/")) {
            if (Home().empty()) return {};
            // Dropping the six characters of "$HOME/" leaves a relative path: with
            // HOME=/home/user, "$HOME/Pictures" becomes /home/user/Pictures.
            p = Home() / v.substr(6);
        } else if (v.starts_with("/")) {
            p = v;
        } else {
            return {};
        }
        // A pictures folder set to the home folder itself means "disabled".
        std::error_code ec;
        // The error_code overload returns false instead of throwing when a path does not exist;
        // PicturesFolder checks for a real directory afterwards.
        if (std::filesystem::equivalent(p, Home(), ec)) return {};
        return p;
    }
    return {};
}

}  // namespace

void Screenshot::SetFrameReader(FrameReader reader) {
    Reader() = std::move(reader);
}
bool Screenshot::HasFrameReader() {
    return bool(Reader());
}

bool Screenshot::ReadFrame(Pixels& out) {
    // Only the running engine's own backend can have drawn the frame; a headless run has not,
    // even when a window exists elsewhere in the process.
    Engine* engine = Engine::Current();
    if (!Reader() || !engine || engine->backend().IsHeadless()) return false;
    // The dimensions are known to be positive before they are converted to size_t, and the product
    // is formed in size_t so that it does not overflow int.
    return Reader()(out) && out.width > 0 && out.height > 0 &&
           out.rgba.size() == size_t(out.width) * size_t(out.height) * 4;
}

bool Screenshot::WritePng(const std::filesystem::path& path, const Pixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4) {
        Log::Error("Screenshot has no pixels to write");
        return false;
    }
    // The view needs Color32 to be exactly four bytes in RGBA order; the size check above then
    // makes it cover the buffer exactly.
    std::span<const Color32> px(reinterpret_cast<const Color32*>(pixels.rgba.data()),
                                size_t(pixels.width) * size_t(pixels.height));
    PngEncodeOptions options;
    options.level = 6;
    options.filters = PNG_FILTERS_ALL;
    options.strategy = PngStrategy::Default;
    std::vector<uint8_t> bytes = Png::Encode(pixels.width, pixels.height, px, options);
    if (bytes.empty()) {
        Log::Error("Screenshot could not be encoded");
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent to create. A failure here is not tested, because opening the
    // temporary file below then fails and is reported.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written beside the target and renamed, so a failure never leaves half a picture.
    std::filesystem::path temp = path;
    // "shot.png" is written as "shot.png.part" in the same folder, which keeps the rename within
    // one file system.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the buffered bytes, so the test below sees late write errors as well as
        // a failed open.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            Log::Error("Screenshot could not be written to {}", path.string());
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        Log::Error("Screenshot could not be written to {}", path.string());
        return false;
    }
    return true;
}

bool Screenshot::Capture(const std::filesystem::path& path) {
    Pixels px;
    if (!ReadFrame(px)) {
        Log::Warning("Screenshot: nothing is drawn in this run; {} not written", path.string());
        return false;
    }
    if (!WritePng(path, px)) return false;
    Log::Info("Screenshot saved to {}", path.string());
    return true;
}

std::filesystem::path Screenshot::PicturesFolder() {
    std::filesystem::path p = XdgPicturesDir();
    std::error_code ec;
    if (!p.empty() && std::filesystem::is_directory(p, ec)) return p;
    return Prefs::DefaultDirectory();
}

std::filesystem::path Screenshot::NewFileName(const std::filesystem::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    // The first try has no suffix; further pictures within the same second get -1, -2 and so on up
    // to -999.
    for (int n = 0; n < 1000; ++n) {
        std::string name =
            "vorn-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "") + ".png";
        std::filesystem::path p = folder / name;
        if (!std::filesystem::exists(p, ec)) return p;
    }
    return folder / ("vorn-" + std::string(stamp) + "-last.png");
}

}  // namespace vorn
